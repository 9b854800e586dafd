/*
 * These tests drive the PNG reader and writer through the public calls and compare exact pixels
 * and error texts. One test writes a bitmap to a temporary folder and reads it back through both
 * the file and the memory entry points. Another decodes a table of images built by the separate
 * test encoder, where a case carries both the stored samples and the RGBA they should become. The
 * rest feed damaged bytes or bad paths and check that the image is null and the error gives the
 * reason.
 */
#include "platform/graphics/CGImagePNG.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/TemporaryFolder.h"
#include "tests/platform/graphics/PngTestEncoder.h"

namespace {

using testing::AllOf;
using testing::HasSubstr;

// Passes the string's own length, so zero bytes inside the PNG are kept rather than ending the
// data.
CGImageDecodeResult decode(const std::string& bytes) {
  return CGImageCreateWithPNGData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Binary mode stops platforms that translate line endings from altering the PNG bytes. A file that
// cannot be opened gives an empty string, not an error.
std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Every pixel as 0xRRGGBBAA, so a mismatch names the pixel.
std::vector<uint32_t> pixels(const CGImage& image) {
  // Row by row from y = 0, so pixel (x, y) lands at index y * width + x. Expected vectors must be
  // built in the same order to be comparable.
  std::vector<uint32_t> all;
  for (std::size_t y = 0; y < image.height(); ++y) {
    for (std::size_t x = 0; x < image.width(); ++x)
      all.push_back(image.pixelAt(x, y));
  }
  return all;
}

// Channels are not masked, so an argument above 255 would spill into the channel to its left. The
// unsigned parameters keep r << 24 clear of signed overflow.
uint32_t rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  return r << 24 | g << 16 | b << 8 | a;
}

// Column x = 0 has alpha 0 but green y * 60 and blue y, so a writer or reader that multiplied by
// alpha would lose those values.
TEST(CGImagePNG, WritesAndReadsBackEveryByte) {
  TemporaryFolder folder;
  std::vector<uint8_t> bytes;
  for (uint32_t y = 0; y < 5; ++y) {
    for (uint32_t x = 0; x < 7; ++x) {
      // Colour under zero alpha must survive: the alpha is straight, not premultiplied.
      bytes.insert(bytes.end(),
                   {uint8_t(x * 40), uint8_t(y * 60), uint8_t(x ^ y), uint8_t(x * 36)});
    }
  }
  auto image = CGImage::createWithRGBA(7, 5, bytes);
  std::string path = (folder.path() / "round.png").string();
  // An empty string means the write succeeded; anything else is the error text.
  ASSERT_EQ(CGImageWritePNGFile(image, path), "");
  ASSERT_EQ(CGImageWritePNGFile(image, path), "") << "overwrites an existing file";

  CGImageDecodeResult result = CGImageCreateWithPNGFile(path);
  ASSERT_NE(result.image, nullptr) << result.error;
  EXPECT_EQ(result.error, "");
  EXPECT_EQ(result.image->width(), 7u);
  EXPECT_EQ(result.image->height(), 5u);
  // Compares 140 bytes straight from memory, which also requires packed rows: 7 pixels * 4 bytes =
  // 28 per row, with no padding between the 5 rows.
  EXPECT_EQ(std::vector<uint8_t>(result.image->data(), result.image->data() + bytes.size()), bytes);

  std::string file = readFile(path);
  CGImageDecodeResult fromMemory = decode(file);
  ASSERT_NE(fromMemory.image, nullptr);
  EXPECT_EQ(pixels(*fromMemory.image), pixels(*result.image));
}

// The image describes what is stored in the PNG, while expected gives the 8-bit RGBA for the same
// coordinates, worked out without the decoder.
struct FormatCase {
  std::string name;
  png_test::Image image;
  // Called after formatCases() has returned, so these closures, like the samples in the image,
  // must capture its locals by value.
  std::function<uint32_t(uint32_t x, uint32_t y)> expected;
};

// One image per stored format, 9 x 5 pixels so that every interlace pass has pixels and rows
// end in part-filled bytes.
std::vector<FormatCase> formatCases() {
  using namespace png_test;
  // A spread of values that fits in 8 bits: at (8, 4) the sum is 296 + 404 = 700, which gives 188.
  auto v = [](uint32_t x, uint32_t y) { return (x * 37 + y * 101) % 256; };
  // Builds the PLTE payload, three bytes per entry in red, green, blue order; entry 1 is 5, 254,
  // 3. The formulas must stay in step with paletteColour below.
  auto paletteOf = [](uint32_t entries) {
    std::string p;
    for (uint32_t i = 0; i < entries; ++i) {
      p += {char(i * 5 % 256), char(255 - i), char(i * 3 % 256)};
    }
    return p;
  };
  auto paletteColour = [](uint32_t i, uint32_t alpha) {
    return rgba(i * 5 % 256, 255 - i, i * 3 % 256, alpha);
  };
  std::vector<FormatCase> cases;
  // The palette and transparency are raw chunk payloads. Left empty, they make the encoder omit
  // the chunk.
  auto add = [&](std::string name, uint8_t depth, ColorType type, auto samples, auto expected,
                 std::string palette = {}, std::string transparency = {}) {
    Image image;
    image.width = 9;
    image.height = 5;
    image.bitDepth = depth;
    image.colorType = type;
    image.samples = samples;
    image.palette = palette;
    image.transparency = transparency;
    cases.push_back({name, image, expected});
  };

  for (uint8_t depth : {1, 2, 4}) {
    // The largest sample at this depth: 1, 3 or 15. All three divide 255 exactly, so the expected
    // grey needs no rounding.
    uint32_t levels = (1u << depth) - 1;
    add(
        "grey " + std::to_string(depth) + "-bit", depth, Grey,
        [=](uint32_t x, uint32_t y) {
          return std::vector<uint16_t>{uint16_t((x + 2 * y) % (levels + 1))};
        },
        [=](uint32_t x, uint32_t y) {
          // Evaluated left to right: at depth 2, pixel (1, 0) has sample 1, and 1 * 255 / 3 = 85.
          uint32_t g = (x + 2 * y) % (levels + 1) * 255 / levels;
          return rgba(g, g, g, 255);
        });
  }
  add(
      "grey 8-bit", 8, Grey,
      [=](uint32_t x, uint32_t y) { return std::vector<uint16_t>{uint16_t(v(x, y))}; },
      [=](uint32_t x, uint32_t y) { return rgba(v(x, y), v(x, y), v(x, y), 255); });
  // Multiplying by 257 repeats the byte in both halves, as 0x25 becomes 0x2525. Taking the high
  // byte and scaling by 255 / 65535 then agree, so the expected value does not depend on how the
  // decoder narrows samples.
  add(
      "grey 16-bit", 16, Grey,
      [=](uint32_t x, uint32_t y) { return std::vector<uint16_t>{uint16_t(v(x, y) * 257)}; },
      [=](uint32_t x, uint32_t y) { return rgba(v(x, y), v(x, y), v(x, y), 255); });
  // A grey tRNS payload is two big-endian bytes even for 8-bit images. Its leading zero is why the
  // string is given an explicit length: a plain literal would end there.
  add(
      "grey 8-bit with a transparent grey", 8, Grey,
      [](uint32_t x, uint32_t y) {
        return std::vector<uint16_t>{uint16_t((x + y) % 3 ? 0x41 : 0x40)};
      },
      [](uint32_t x, uint32_t y) {
        return (x + y) % 3 ? rgba(0x41, 0x41, 0x41, 255) : rgba(0x40, 0x40, 0x40, 0);
      },
      "", std::string("\x00\x40", 2));
  // 0x4041 is not the transparent value even though both become 0x40 in 8 bits.
  add(
      "grey 16-bit with a transparent grey", 16, Grey,
      [](uint32_t x, uint32_t y) {
        return std::vector<uint16_t>{uint16_t((x + y) % 3 ? 0x4041 : 0x4040)};
      },
      [](uint32_t x, uint32_t y) { return rgba(0x40, 0x40, 0x40, (x + y) % 3 ? 255 : 0); }, "",
      "\x40\x40");
  add(
      "grey and alpha 8-bit", 8, GreyAlpha,
      [=](uint32_t x, uint32_t y) {
        // Alpha runs from 0 at x = 0 to 224 at x = 8, so it stays within a byte and the grey under
        // zero alpha is checked too.
        return std::vector<uint16_t>{uint16_t(v(x, y)), uint16_t(x * 28)};
      },
      [=](uint32_t x, uint32_t y) { return rgba(v(x, y), v(x, y), v(x, y), x * 28); });
  add(
      "grey and alpha 16-bit", 16, GreyAlpha,
      [=](uint32_t x, uint32_t y) {
        return std::vector<uint16_t>{uint16_t(v(x, y) * 257), uint16_t(x * 28 * 257)};
      },
      [=](uint32_t x, uint32_t y) { return rgba(v(x, y), v(x, y), v(x, y), x * 28); });
  add(
      "RGB 8-bit", 8, RGB,
      [=](uint32_t x, uint32_t y) {
        return std::vector<uint16_t>{uint16_t(v(x, y)), uint16_t(255 - v(x, y)), uint16_t(x * 20)};
      },
      [=](uint32_t x, uint32_t y) { return rgba(v(x, y), 255 - v(x, y), x * 20, 255); });
  add(
      "RGB 16-bit", 16, RGB,
      [=](uint32_t x, uint32_t y) {
        return std::vector<uint16_t>{uint16_t(v(x, y) * 257), uint16_t((255 - v(x, y)) * 257),
                                     uint16_t(y * 50 * 257)};
      },
      [=](uint32_t x, uint32_t y) { return rgba(v(x, y), 255 - v(x, y), y * 50, 255); });
  add(
      "RGB 8-bit with a transparent colour", 8, RGB,
      [](uint32_t x, uint32_t y) {
        // The two colours differ in blue alone, so matching the transparent colour has to take all
        // three channels into account.
        return x == y ? std::vector<uint16_t>{1, 2, 3} : std::vector<uint16_t>{1, 2, 4};
      },
      [](uint32_t x, uint32_t y) { return x == y ? rgba(1, 2, 3, 0) : rgba(1, 2, 4, 255); }, "",
      std::string("\x00\x01\x00\x02\x00\x03", 6));
  add(
      "RGBA 8-bit", 8, RGBA,
      [=](uint32_t x, uint32_t y) {
        return std::vector<uint16_t>{uint16_t(v(x, y)), uint16_t(x * 9), uint16_t(y * 7),
                                     uint16_t(255 - x * 20)};
      },
      [=](uint32_t x, uint32_t y) { return rgba(v(x, y), x * 9, y * 7, 255 - x * 20); });
  add(
      "RGBA 16-bit", 16, RGBA,
      [=](uint32_t x, uint32_t y) {
        return std::vector<uint16_t>{uint16_t(v(x, y) * 257), uint16_t(x * 9 * 257),
                                     uint16_t(y * 7 * 257), uint16_t((255 - x * 20) * 257)};
      },
      [=](uint32_t x, uint32_t y) { return rgba(v(x, y), x * 9, y * 7, 255 - x * 20); });
  for (uint8_t depth : {1, 2, 4, 8}) {
    // The 8-bit palette stops at 200 entries, short of the 256 an index could reach. Indices must
    // stay below this count, hence the remainder in the samples.
    uint32_t entries = depth == 8 ? 200 : 1u << depth;
    add(
        "palette " + std::to_string(depth) + "-bit", depth, Palette,
        [=](uint32_t x, uint32_t y) {
          return std::vector<uint16_t>{uint16_t((x * 23 + y) % entries)};
        },
        [=](uint32_t x, uint32_t y) { return paletteColour((x * 23 + y) % entries, 255); },
        paletteOf(entries));
  }
  // Entries past the end of the transparency chunk are opaque.
  add(
      "palette 4-bit with transparency", 4, Palette,
      [](uint32_t x, uint32_t y) { return std::vector<uint16_t>{uint16_t((x + y) % 16)}; },
      [=](uint32_t x, uint32_t y) {
        uint32_t i = (x + y) % 16;
        // The three tRNS bytes are 0, 60 and 120, which is i * 60 for entries 0 to 2.
        return paletteColour(i, i < 3 ? i * 60 : 255);
      },
      paletteOf(16), std::string("\x00\x3C\x78", 3));

  // The same images interlaced, for a spread of formats.
  for (const char* name : {"grey 2-bit", "grey 16-bit with a transparent grey", "RGB 16-bit",
                           "RGBA 8-bit", "palette 4-bit with transparency"}) {
    // Iterates over a copy because push_back on cases may reallocate it and invalidate the loop's
    // iterators.
    for (const auto& c : std::vector<FormatCase>(cases)) {
      // The match is on the exact name, so renaming a case above without changing this list would
      // drop its interlaced twin.
      if (c.name != name) continue;
      FormatCase interlaced = c;
      interlaced.name += ", interlaced";
      interlaced.image.interlaced = true;
      cases.push_back(interlaced);
    }
  }
  return cases;
}

TEST(CGImagePNG, DecodesEveryColourTypeAndBitDepthToRGBA8) {
  for (const auto& c : formatCases()) {
    CGImageDecodeResult result = decode(png_test::encode(c.image));
    // Stops the test before a null image is dereferenced. Wrong pixels are reported with EXPECT
    // further down, so later formats are still tried.
    ASSERT_NE(result.image, nullptr) << c.name << ": " << result.error;
    ASSERT_EQ(result.image->width(), 9u) << c.name;
    ASSERT_EQ(result.image->height(), 5u) << c.name;
    std::vector<uint32_t> expected;
    for (uint32_t y = 0; y < 5; ++y) {
      for (uint32_t x = 0; x < 9; ++x)
        expected.push_back(c.expected(x, y));
    }
    EXPECT_EQ(pixels(*result.image), expected) << c.name;
  }
}

// An 8-bit RGBA image, by the encoder's defaults. The data is stored uncompressed, 16 rows of 1 +
// 64 bytes, so tests can cut or damage it at known offsets.
std::string smallPng() {
  png_test::Image image;
  image.width = 16;
  image.height = 16;
  image.samples = [](uint32_t x, uint32_t y) {
    return std::vector<uint16_t>{uint16_t(x * 16), uint16_t(y * 16), 0, 255};
  };
  return png_test::encode(image);
}

TEST(CGImagePNG, SaysWhyDataIsNotAnImage) {
  using namespace png_test;
  const std::string good = smallPng();
  const std::size_t idat = good.find("IDAT");
  // The chunk length sits in the four bytes before the type. Its low two are enough here: 2 + 5 +
  // 1040 + 4 = 1051 bytes, or 0x041B.
  const std::size_t idatLength =
      std::size_t(uint8_t(good[idat - 2])) << 8 | uint8_t(good[idat - 1]);
  std::string badCrc = good;  // the data intact, its checksum not
  // Skips the four type letters and the data to reach the first CRC byte.
  badCrc[idat + 4 + idatLength] ^= 0x01;
  std::string badPixels = good;  // a stored block whose length fields disagree
  // Data offset 3, after two zlib bytes and the block's type byte, is the low byte of the block
  // length. Flipping it makes 0x10 into 0x11 while the complement stays put. The chunk's CRC no
  // longer matches either, but the deflate error is the one expected.
  badPixels[idat + 4 + 3] ^= 0x01;
  const std::string rgbaHeader = signature() + header(16, 16, 8, RGBA, false);
  const std::string end = chunk("IEND", "");
  const std::string someData = chunk("IDAT", zlibStored(std::string(64, '\0')));

  struct Case {
    const char* name;
    std::string bytes;
    std::string reason;
  };
  // An empty IEND chunk takes 12 bytes, so dropping 12 removes exactly that. 16384 is the largest
  // side accepted: 16385 is too large, while 16384 gets as far as the missing data. In the
  // broken-off rows, 300 bytes less 15 of chunk, zlib and block headers leave 285, or four whole
  // 65-byte rows and part of a fifth.
  const Case cases[] = {
      {"empty", "", "empty"},
      {"another format", "GIF89a\x01\x00\x01\x00", "not a PNG"},
      {"text", "hello, this is not an image", "not a PNG"},
      {"half a signature", good.substr(0, 5), "truncated"},
      {"signature only", signature(), "truncated"},
      {"cut inside the image data", good.substr(0, idat + 200), "truncated"},
      {"cut before the end chunk", good.substr(0, good.size() - 12), "truncated"},
      {"wrong checksum", badCrc, "corrupt (IDAT: CRC error)"},
      {"broken deflate block", badPixels, "corrupt (IDAT: invalid stored block lengths)"},
      {"image data is not zlib", rgbaHeader + chunk("IDAT", "not deflate at all") + end, "corrupt"},
      {"not enough image data", rgbaHeader + chunk("IDAT", zlibStored("\0\0\0\0")) + end,
       "corrupt"},
      {"no image data", rgbaHeader + end, "corrupt"},
      {"impossible bit depth", signature() + header(4, 4, 3, Grey, false) + end, "corrupt"},
      {"zero width", signature() + header(0, 4, 8, Grey, false) + end, "corrupt"},
      {"palette image without a palette",
       signature() + header(4, 4, 8, Palette, false) +
           chunk("IDAT", zlibStored(std::string(20, '\0'))) + end,
       "corrupt"},
      {"too wide", signature() + header(20000, 10, 8, RGBA, false) + someData + end,
       "too large: 20000 x 10 pixels"},
      {"too tall", signature() + header(10, 16385, 8, RGBA, false) + someData + end,
       "too large: 10 x 16385"},
      // Within the limits but far too short for the pixels, interlaced or not: it must fail on
      // the missing data, not on memory.
      {"largest size, cut short",
       signature() + header(16384, 16384, 8, RGBA, false) +
           chunk("IDAT", zlibStored(std::string(100, '\0'))).substr(0, 60),
       "truncated"},
      {"largest size interlaced, cut short",
       signature() + header(16384, 16384, 1, Grey, true) +
           chunk("IDAT", zlibStored(std::string(9000, '\0'))),
       "truncated"},
      {"rows break off",
       rgbaHeader + chunk("IDAT", zlibStored(std::string(65 * 8, '\0'))).substr(0, 300),
       "truncated"},
      {"a text chunk claiming two gigabytes",
       rgbaHeader + bigEndian32(0x7FFFFF00) + "tEXtComment\0not that long", "truncated"},
  };
  for (const auto& c : cases) {
    CGImageDecodeResult result = decode(c.bytes);
    EXPECT_EQ(result.image, nullptr) << c.name;
    EXPECT_THAT(result.error, HasSubstr(c.reason)) << c.name;
  }
  // A null pointer needs its own check, since the empty string in the table still passes a
  // non-null one.
  EXPECT_THAT(CGImageCreateWithPNGData(nullptr, 0).error, HasSubstr("empty"));
}

TEST(CGImagePNG, FileErrorsNameTheFile) {
  TemporaryFolder folder;
  std::string missing = (folder.path() / "missing.png").string();
  EXPECT_THAT(CGImageCreateWithPNGFile(missing).error,
              AllOf(HasSubstr(missing), HasSubstr("No such file")));
  // On POSIX systems a directory can be opened for reading and fail only later, so the error must
  // still say it is a folder.
  EXPECT_THAT(CGImageCreateWithPNGFile(folder.string()).error,
              AllOf(HasSubstr(folder.string()), HasSubstr("folder")));
  std::string text = folder.write("text.png", "plain text");
  EXPECT_THAT(CGImageCreateWithPNGFile(text).error, AllOf(HasSubstr(text), HasSubstr("not a PNG")));
  // Signature and IHDR take 33 bytes and the IDAT length and type 8 more, so 50 ends nine bytes
  // into the image data.
  std::string cut = folder.write("cut.png", smallPng().substr(0, 50));
  CGImageDecodeResult result = CGImageCreateWithPNGFile(cut);
  EXPECT_EQ(result.image, nullptr);
  EXPECT_THAT(result.error, AllOf(HasSubstr(cut), HasSubstr("truncated")));
}

TEST(CGImagePNG, AFailedWriteSaysWhyAndLeavesNoFile) {
  TemporaryFolder folder;
  auto image = CGImage::createWithRGBA(1, 1, {1, 2, 3, 4});
  // The parent folder is never created, so the write has to fail rather than make it.
  std::string inMissingFolder = (folder.path() / "absent" / "x.png").string();
  EXPECT_THAT(CGImageWritePNGFile(image, inMissingFolder),
              AllOf(HasSubstr(inMissingFolder), HasSubstr("No such file")));
  EXPECT_FALSE(std::filesystem::exists(inMissingFolder));
  std::string path = (folder.path() / "none.png").string();
  // A null image must give an error and leave nothing at the path, not even an empty file.
  EXPECT_NE(CGImageWritePNGFile(nullptr, path), "");
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
