/*
 * Checks how an image wraps a bitmap with a scale and an orientation, and how image files are
 * loaded by path or found by name in a bundle. Each test gets its own temporary folder, which can
 * also serve as the bundle, and a log sink that collects messages, so silence can be asserted as
 * well as a complaint. The files measure 4 x 6 points times their scale in pixels, so a size of 4
 * x 6 comes back only if the scale was read correctly. Log sink, screen scale and preferred
 * languages reach beyond one test and are put back afterwards.
 */
#include "platform/uikit/UIImage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/foundation/NSLog.h"
#include "platform/graphics/CGImagePNG.h"
#include "platform/uikit/UIScreen.h"
#include "tests/support/TemporaryFolder.h"

namespace {

using testing::HasSubstr;

std::shared_ptr<CGImage> bitmap(std::size_t width, std::size_t height) {
  // Only the dimensions matter to these tests; the buffer holds four bytes for each pixel.
  return CGImage::createWithRGBA(width, height, std::vector<uint8_t>(width * height * 4, 0x7F));
}

class UIImageTest : public testing::Test {
 protected:
  void SetUp() override {
    previousSink_ = NSLogSetSink([this](const std::string& message) { log_.push_back(message); });
  }
  void TearDown() override {
    // The sink installed in SetUp captures this fixture, so it must be replaced before the fixture
    // is destroyed, or a later message would write into a dead vector.
    NSLogSetSink(previousSink_);
    UIScreen::mainScreen()->reset();
    NSBundle::setPreferredLanguagesOverride(std::nullopt);
  }

  // A PNG of 4 x 6 points at the scale, in pixels; the scale is in the name unless it is 1.
  std::string writeImage(const std::string& relativePath, int scale) {
    std::filesystem::create_directories((folder_.path() / relativePath).parent_path());
    std::string path = (folder_.path() / relativePath).string();
    EXPECT_EQ(CGImageWritePNGFile(bitmap(4 * scale, 6 * scale), path), "");
    return path;
  }

  std::shared_ptr<NSBundle> bundle() { return NSBundle::bundleWithPath(folder_.string()); }

  TemporaryFolder folder_;
  NSLogSink previousSink_;
  std::vector<std::string> log_;
};

TEST_F(UIImageTest, WrapsABitmapWithScaleAndOrientation) {
  auto pixels = bitmap(30, 12);
  auto image = UIImage::imageWithCGImageScaleOrientation(pixels, 3, UIImageOrientationUp);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->CGImage(), pixels);
  EXPECT_EQ(image->scale(), 3);
  EXPECT_EQ(image->imageOrientation(), UIImageOrientationUp);
  // Points are pixels divided by the scale: 30 / 3 = 10 and 12 / 3 = 4.
  EXPECT_EQ(image->size(), CGSizeMake(10, 4));

  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A scale that is zero, negative or not a number counts as 1. NaN compares false with
  // everything, so a test for scale <= 0 alone would let it through.
  for (double scale : {0.0, -2.0, nan}) {
    auto unscaled =
        UIImage::imageWithCGImageScaleOrientation(pixels, scale, UIImageOrientationDown);
    EXPECT_EQ(unscaled->scale(), 1) << scale;
    EXPECT_EQ(unscaled->size(), CGSizeMake(30, 12)) << scale;
  }
  // Shown turned by a quarter, the bitmap is as wide as it is tall.
  for (UIImageOrientation turned : {UIImageOrientationLeft, UIImageOrientationRight}) {
    auto image = UIImage::imageWithCGImageScaleOrientation(pixels, 2, turned);
    EXPECT_EQ(image->imageOrientation(), turned);
    // 30 x 12 pixels at scale 2 are 15 x 6 points, and the quarter turn swaps them to 6 x 15.
    EXPECT_EQ(image->size(), CGSizeMake(6, 15));
  }
  EXPECT_EQ(UIImage::imageWithCGImageScaleOrientation(nullptr, 2, UIImageOrientationUp), nullptr);
}

TEST_F(UIImageTest, KeepsItsBitmapAlive) {
  auto pixels = bitmap(2, 2);
  // The move below gives up the test's own reference, so this weak pointer tells whether the image
  // alone keeps the bitmap alive and lets it go at its end.
  std::weak_ptr<CGImage> watch = pixels;
  auto image =
      UIImage::imageWithCGImageScaleOrientation(std::move(pixels), 1, UIImageOrientationUp);
  EXPECT_FALSE(watch.expired());
  image.reset();
  EXPECT_TRUE(watch.expired());
}

TEST_F(UIImageTest, TakesTheScaleFromTheFileName) {
  for (int scale : {1, 2, 3}) {
    std::string name = scale == 1 ? "pin.png" : "pin@" + std::to_string(scale) + "x.png";
    auto image = UIImage::imageWithContentsOfFile(writeImage(name, scale));
    ASSERT_NE(image, nullptr) << name;
    EXPECT_EQ(image->scale(), scale) << name;
    // The pixels grow with the scale, 12 x 18 at scale 3, so the size in points stays the same for
    // all three files.
    EXPECT_EQ(image->size(), CGSizeMake(4, 6)) << name;
    EXPECT_EQ(image->imageOrientation(), UIImageOrientationUp);
  }
  EXPECT_TRUE(log_.empty());
}

TEST_F(UIImageTest, LogsOnceWhenAFileCannotBeLoaded) {
  // The content opens with the PNG signature and then breaks off, so recognising the signature is
  // not enough to accept the file.
  std::string corrupt = folder_.write("broken@2x.png", "\x89PNG\r\n\x1A\n and then nothing");
  EXPECT_EQ(UIImage::imageWithContentsOfFile(corrupt), nullptr);
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_THAT(log_[0], HasSubstr(corrupt));
  EXPECT_THAT(log_[0], HasSubstr("corrupt"));

  std::string missing = (folder_.path() / "missing.png").string();
  EXPECT_EQ(UIImage::imageWithContentsOfFile(missing), nullptr);
  // The log is not cleared in between: two messages in total mean one for each failed load.
  ASSERT_EQ(log_.size(), 2u);
  EXPECT_THAT(log_[1], HasSubstr(missing));
}

TEST_F(UIImageTest, PicksTheFileForTheScreensScale) {
  // The expected order is the screen's rounded scale, then a higher one, then a lower one, with
  // the plain name last. Screen scale 2 with files {1, 3} gives 3, and screen scale 3 with {1, 2}
  // gives 2.
  struct Case {
    const char* name;
    std::vector<int> filesPresent;  // scales; 1 is the plain name
    double screenScale;
    int expectedScale;
  };
  const Case cases[] = {
      {"screen scale 3", {1, 2, 3}, 3, 3},
      {"screen scale 2", {1, 2, 3}, 2, 2},
      {"fractional screen scale rounds", {1, 2, 3}, 2.4, 2},
      {"screen scale 1 takes the plain name", {1, 2, 3}, 1, 1},
      {"a missing scale falls to the higher one first", {1, 3}, 2, 3},
      {"then to the lower one", {1, 2}, 3, 2},
      {"the plain name last", {1}, 3, 1},
      {"only a high-scale file", {3}, 1, 3},
  };
  for (const auto& c : cases) {
    // A fresh folder for each case keeps the files of an earlier one from being picked.
    TemporaryFolder folder;
    for (int scale : c.filesPresent) {
      std::string name = scale == 1 ? "pin.png" : "pin@" + std::to_string(scale) + "x.png";
      ASSERT_EQ(CGImageWritePNGFile(bitmap(4 * scale, 6 * scale), folder.string() + "/" + name),
                "");
    }
    UIScreen::mainScreen()->setScale(c.screenScale);
    auto image = UIImage::imageNamedInBundle("pin", NSBundle::bundleWithPath(folder.string()));
    ASSERT_NE(image, nullptr) << c.name;
    EXPECT_EQ(image->scale(), c.expectedScale) << c.name;
    EXPECT_EQ(image->size(), CGSizeMake(4, 6)) << c.name;
  }
}

TEST_F(UIImageTest, UsesANameWithAnExtensionOrScaleAsGiven) {
  writeImage("pin.png", 1);
  writeImage("pin@2x.png", 2);
  writeImage("pin@3x.png", 3);
  // At this scale a bare "pin" would match the 3x file, so the smaller scales below show that an
  // explicit name is not adapted to the screen.
  UIScreen::mainScreen()->setScale(3);
  auto b = bundle();
  EXPECT_EQ(UIImage::imageNamedInBundle("pin.png", b)->scale(), 1);
  EXPECT_EQ(UIImage::imageNamedInBundle("pin@2x", b)->scale(), 2);
  EXPECT_EQ(UIImage::imageNamedInBundle("pin@2x.png", b)->scale(), 2);
  // An explicit scale without a file gives null; it does not fall back to the 3x file.
  EXPECT_EQ(UIImage::imageNamedInBundle("pin@4x", b), nullptr);
}

TEST_F(UIImageTest, FindsLocalizedImagesAndReportsOnlyCorruptOnes) {
  writeImage("en.lproj/flag@2x.png", 2);
  folder_.write("broken@3x.png", "not a png");
  folder_.write("broken.png", "");
  UIScreen::mainScreen()->setScale(3);
  // No French folder exists and the flag has only a 2x file on a 3x screen, so both the language
  // and the scale have to fall back to find it.
  NSBundle::setPreferredLanguagesOverride(std::vector<std::string>{"fr"});
  auto b = bundle();

  auto flag = UIImage::imageNamedInBundle("flag", b);
  ASSERT_NE(flag, nullptr);
  EXPECT_EQ(flag->scale(), 2);

  EXPECT_EQ(UIImage::imageNamedInBundle("absent", b), nullptr);
  // An empty name, a null bundle and an empty bundle are all answered with null and without a
  // message, like a name that is absent.
  EXPECT_EQ(UIImage::imageNamedInBundle("", b), nullptr);
  EXPECT_EQ(UIImage::imageNamedInBundle("flag", nullptr), nullptr);
  EXPECT_EQ(UIImage::imageNamedInBundle("flag", NSBundle::emptyBundle()), nullptr);
  EXPECT_TRUE(log_.empty()) << "a missing image is not logged";

  // The best match is broken: no image, and no silent fall-back to a lesser file.
  EXPECT_EQ(UIImage::imageNamedInBundle("broken", b), nullptr);
  // One message, naming the 3x file, shows that the equally unreadable plain file was not tried
  // after it.
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_THAT(log_[0], HasSubstr("broken@3x.png"));
}

}  // namespace
