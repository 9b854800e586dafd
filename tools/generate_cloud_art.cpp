// Draws the places bundle's "sad cloud" images (shown when a screen has nothing to show) and
// writes them as PNGs at @2x and @3x:
//
//   generate_cloud_art <folder>
//
// writes sad_cloud@2x.png, sad_cloud@3x.png (mid grey) and sad_cloud_dark@2x.png,
// sad_cloud_dark@3x.png (dark grey) into the folder. The shapes are signed distance functions
// in points, so every scale is drawn from the same geometry and edges are anti-aliased by the
// distance to them.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "platform/graphics/CGImage.h"
#include "platform/graphics/CGImagePNG.h"

namespace {

constexpr double kWidthPoints = 150;
constexpr double kHeightPoints = 100;

struct Point {
  double x, y;
};

double length(double x, double y) {
  return std::sqrt(x * x + y * y);
}

double circle(Point p, Point centre, double radius) {
  return length(p.x - centre.x, p.y - centre.y) - radius;
}

double roundedRect(Point p, double left, double top, double right, double bottom, double radius) {
  double cx = (left + right) / 2, cy = (top + bottom) / 2;
  double hx = (right - left) / 2 - radius, hy = (bottom - top) / 2 - radius;
  double qx = std::fabs(p.x - cx) - hx, qy = std::fabs(p.y - cy) - hy;
  return length(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - radius;
}

// A stroke along the upper part of a circle (a frown), with round caps. `halfAngle` is measured
// from straight up, in radians.
double frown(Point p, Point centre, double radius, double halfAngle, double thickness) {
  double dx = p.x - centre.x, dy = p.y - centre.y;
  double fromUp = std::atan2(dx, -dy);  // 0 straight up, positive to the right
  if (std::fabs(fromUp) <= halfAngle) return std::fabs(length(dx, dy) - radius) - thickness / 2;
  double side = fromUp > 0 ? 1 : -1;
  Point cap{centre.x + side * radius * std::sin(halfAngle),
            centre.y - radius * std::cos(halfAngle)};
  return circle(p, cap, thickness / 2);
}

double cloud(Point p) {
  double d = roundedRect(p, 16, 52, 134, 88, 18);
  d = std::min(d, circle(p, {47, 56}, 24));
  d = std::min(d, circle(p, {79, 42}, 31));
  d = std::min(d, circle(p, {110, 58}, 21));
  return d;
}

double face(Point p) {
  double d = circle(p, {64, 56}, 4.2);
  d = std::min(d, circle(p, {94, 56}, 4.2));
  d = std::min(d, frown(p, {79, 82}, 13, std::numbers::pi * 0.3, 3.4));
  return d;
}

// The share of a pixel a shape covers, from its distance in points to the shape's edge.
double coverage(double distancePoints, double scale) {
  return std::clamp(0.5 - distancePoints * scale, 0.0, 1.0);
}

std::shared_ptr<CGImage> drawCloud(double scale, double grey) {
  auto width = static_cast<std::size_t>(std::lround(kWidthPoints * scale));
  auto height = static_cast<std::size_t>(std::lround(kHeightPoints * scale));
  std::vector<uint8_t> rgba(width * height * 4);
  for (std::size_t y = 0; y < height; ++y) {
    for (std::size_t x = 0; x < width; ++x) {
      Point p{(static_cast<double>(x) + 0.5) / scale, (static_cast<double>(y) + 0.5) / scale};
      double body = coverage(cloud(p), scale);
      double features = coverage(face(p), scale);
      // The face is white on the cloud; straight alpha, so the colour is the mix itself.
      double value = grey + (1.0 - grey) * features;
      uint8_t* pixel = &rgba[(y * width + x) * 4];
      auto channel = static_cast<uint8_t>(std::lround(value * 255));
      pixel[0] = pixel[1] = pixel[2] = channel;
      pixel[3] = static_cast<uint8_t>(std::lround(body * 255));
    }
  }
  return CGImage::createWithRGBA(width, height, std::move(rgba));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  std::string folder = argv[1];
  struct Variant {
    const char* name;
    double grey;
  };
  const Variant variants[] = {{"sad_cloud", 0.62}, {"sad_cloud_dark", 0.30}};
  for (const auto& variant : variants) {
    for (int scale : {2, 3}) {
      std::string path = folder + "/" + variant.name + "@" + std::to_string(scale) + "x.png";
      std::string error = CGImageWritePNGFile(drawCloud(scale, variant.grey), path);
      if (!error.empty()) {
        std::fprintf(stderr, "generate_cloud_art: %s\n", error.c_str());
        return 1;
      }
      std::printf("wrote %s\n", path.c_str());
    }
  }
  return 0;
}
