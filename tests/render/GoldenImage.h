#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/CGImage.h"
#include "platform/graphics/CGImagePNG.h"

// Compares a rendered image with a committed PNG within a tolerance: a pixel differs when a
// channel is off by more than kChannelTolerance, and the images match while at most
// kDifferingFraction of the pixels differ (text antialiasing may move a little between library
// versions; a missing label or icon does not pass). NVX_UPDATE_GOLDEN=1 writes the golden
// instead. On a mismatch the actual image and a diff (differing pixels red over a faded copy)
// go to a folder under the system's temporary directory, named in the message.
class GoldenImage {
 public:
  static constexpr int kChannelTolerance = 40;
  static constexpr double kDifferingFraction = 0.0005;

  // Empty when the image matches (or the golden was written), else what is wrong.
  static std::string check(const std::shared_ptr<CGImage>& actual, const std::string& name) {
    if (!actual) return "nothing was rendered";
    std::string golden = goldenPath(name);
    if (updating()) {
      std::string error = CGImageWritePNGFile(actual, golden);
      return error.empty() ? "" : "cannot write " + golden + ": " + error;
    }
    auto decoded = CGImageCreateWithPNGFile(golden);
    if (!decoded.image) {
      return "no golden image " + golden + " (" + decoded.error +
             "); run the test with NVX_UPDATE_GOLDEN=1 to make it" + keep(actual, nullptr, name);
    }
    const CGImage& expected = *decoded.image;
    if (expected.width() != actual->width() || expected.height() != actual->height()) {
      return "the size is " + std::to_string(actual->width()) + " x " +
             std::to_string(actual->height()) + ", the golden's " +
             std::to_string(expected.width()) + " x " + std::to_string(expected.height()) +
             keep(actual, nullptr, name);
    }
    std::vector<uint8_t> diff(actual->width() * actual->height() * 4);
    std::size_t differing = 0, pixels = actual->width() * actual->height();
    const uint8_t* a = actual->data();
    const uint8_t* e = expected.data();
    for (std::size_t i = 0; i < pixels; ++i) {
      bool off = false;
      for (int c = 0; c < 4; ++c) {
        off = off || std::abs(int(a[i * 4 + c]) - int(e[i * 4 + c])) > kChannelTolerance;
      }
      differing += off;
      uint8_t grey =
          static_cast<uint8_t>(192 + (a[i * 4] * 3 + a[i * 4 + 1] * 6 + a[i * 4 + 2]) / 10 / 4);
      diff[i * 4 + 0] = off ? 255 : grey;
      diff[i * 4 + 1] = off ? 0 : grey;
      diff[i * 4 + 2] = off ? 0 : grey;
      diff[i * 4 + 3] = 255;
    }
    if (static_cast<double>(differing) <= kDifferingFraction * static_cast<double>(pixels)) {
      return "";
    }
    auto diffImage = CGImage::createWithRGBA(actual->width(), actual->height(), std::move(diff));
    return std::to_string(differing) + " of " + std::to_string(pixels) + " pixels differ from " +
           golden + keep(actual, diffImage, name);
  }

  static std::string goldenPath(const std::string& name) {
    return std::string(NVX_SOURCE_DIR) + "/tests/render/golden/" + name + ".png";
  }

 private:
  static bool updating() {
    const char* value = std::getenv("NVX_UPDATE_GOLDEN");
    return value && std::string(value) == "1";
  }

  // Writes the actual image (and the diff) for a person to look at; says where.
  static std::string keep(const std::shared_ptr<CGImage>& actual,
                          const std::shared_ptr<CGImage>& diff, const std::string& name) {
    std::error_code ignored;
    auto folder = std::filesystem::temp_directory_path(ignored) / "nvx-render-golden";
    std::filesystem::create_directories(folder, ignored);
    std::string actualPath = (folder / (name + "-actual.png")).string();
    std::string out = "; actual image: " + actualPath;
    CGImageWritePNGFile(actual, actualPath);
    if (diff) {
      std::string diffPath = (folder / (name + "-diff.png")).string();
      CGImageWritePNGFile(diff, diffPath);
      out += ", diff: " + diffPath;
    }
    return out;
  }
};
