/*
 * Renders a window to an image and compares its pixels with expected colours. A test puts its
 * views in a window from makeWindow, renders it with the fixture's renderer, and reads the image
 * through pixel or inkBox. Positions are multiplied by kScale to find pixels, so these helpers fit
 * only images rendered at that scale. Colours are 0xRRGGBBAA throughout.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/graphics/CGImage.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIWindow.h"
#include "render/NVXViewRenderer.h"
#include "tests/support/PlatformTestCase.h"

// A renderer at scale 2 and a small visible window to put views in; pixels are read in points.
class RenderTestCase : public PlatformTestCase {
 protected:
  static constexpr double kScale = 2;

  RenderTestCase() : renderer(kScale) {}

  std::shared_ptr<UIWindow> makeWindow(double width, double height) {
    auto made = UIWindow::initWithFrame(CGRectMake(0, 0, width, height));
    made->makeKeyAndVisible();
    runTurns();
    return made;
  }
  std::shared_ptr<CGImage> render(const UIWindow& window, double time) {
    return renderer.renderWindow(window, time);
  }
  std::shared_ptr<CGImage> render(const UIWindow& window) { return render(window, now()); }

  // 0xRRGGBBAA of the pixel under the point (in points).
  static uint32_t pixel(const std::shared_ptr<CGImage>& image, double x, double y) {
    // The cast cuts off the fraction: at scale 2, x = 10.3 gives 20.6 and so pixel column 20.
    return image->pixelAt(static_cast<std::size_t>(x * kScale),
                          static_cast<std::size_t>(y * kScale));
  }
  static int red(uint32_t p) { return static_cast<int>(p >> 24); }
  static int green(uint32_t p) { return static_cast<int>((p >> 16) & 0xff); }
  static int blue(uint32_t p) { return static_cast<int>((p >> 8) & 0xff); }
  static uint32_t rgba(int r, int g, int b) {
    return (uint32_t(r) << 24) | (uint32_t(g) << 16) | (uint32_t(b) << 8) | 0xff;
  }
  // Adding 0.5 before the cast rounds to the nearest: 0.5 * 255 = 127.5 becomes 128. The colour's
  // own alpha is left out; rgba sets it to 255.
  static uint32_t rgbaOf(const UIColor& c) {
    return rgba(static_cast<int>(c.red * 255 + 0.5), static_cast<int>(c.green * 255 + 0.5),
                static_cast<int>(c.blue * 255 + 0.5));
  }
  // Each channel, alpha included, has to be within the tolerance on its own; differences do not
  // add up.
  static bool within(uint32_t actual, uint32_t expected, int tolerance) {
    for (int shift : {24, 16, 8, 0}) {
      int a = static_cast<int>((actual >> shift) & 0xff),
          e = static_cast<int>((expected >> shift) & 0xff);
      if (std::abs(a - e) > tolerance) return false;
    }
    return true;
  }
  static ::testing::AssertionResult near(uint32_t actual, uint32_t expected, int tolerance = 3) {
    if (within(actual, expected, tolerance)) return ::testing::AssertionSuccess();
    char text[64];
    std::snprintf(text, sizeof text, "%08x is not %08x", actual, expected);
    return ::testing::AssertionFailure() << text;
  }

  // The box (in points) of the pixels inside the area (in points) that differ from the colour;
  // CGRectNull when none does.
  static CGRect inkBox(const std::shared_ptr<CGImage>& image, CGRect area, uint32_t background,
                       int tolerance = 24) {
    // maxX stays -1 until a differing pixel is found, which is how the empty case is recognised at
    // the end.
    double minX = 1e9, minY = 1e9, maxX = -1, maxY = -1;
    auto x0 = static_cast<std::size_t>(area.origin.x * kScale);
    auto y0 = static_cast<std::size_t>(area.origin.y * kScale);
    // The ends are exclusive and held to the image, so an area reaching past the right or bottom
    // edge reads no pixel beyond it.
    auto x1 = std::min(image->width(),
                       static_cast<std::size_t>((area.origin.x + area.size.width) * kScale));
    auto y1 = std::min(image->height(),
                       static_cast<std::size_t>((area.origin.y + area.size.height) * kScale));
    for (std::size_t y = y0; y < y1; ++y) {
      for (std::size_t x = x0; x < x1; ++x) {
        if (within(image->pixelAt(x, y), background, tolerance)) continue;
        minX = std::min(minX, double(x));
        minY = std::min(minY, double(y));
        maxX = std::max(maxX, double(x));
        maxY = std::max(maxY, double(y));
      }
    }
    if (maxX < 0) return CGRectNull;
    // The + 1 counts the last pixel itself: columns 20 to 23 at scale 2 give an origin of 10 and a
    // width of (23 - 20 + 1) / 2 = 2 points.
    return CGRectMake(minX / kScale, minY / kScale, (maxX - minX + 1) / kScale,
                      (maxY - minY + 1) / kScale);
  }

  NVXViewRenderer renderer;
};
