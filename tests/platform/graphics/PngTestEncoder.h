#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A deliberately plain PNG encoder for tests: any colour type, bit depth and interlacing, with
// stored (uncompressed) deflate blocks. It shares no code with the decoder under test, and
// lets tests build the formats our own writer never makes, and broken files chunk by chunk.
namespace png_test {

enum ColorType : uint8_t { Grey = 0, RGB = 2, Palette = 3, GreyAlpha = 4, RGBA = 6 };

struct Image {
  uint32_t width = 0;
  uint32_t height = 0;
  uint8_t bitDepth = 8;
  ColorType colorType = RGBA;
  bool interlaced = false;
  // The stored samples of one pixel: 1 to 4 channels, each below 2^bitDepth.
  std::function<std::vector<uint16_t>(uint32_t x, uint32_t y)> samples;
  std::string palette;       // PLTE payload, when not empty
  std::string transparency;  // tRNS payload, when not empty
};

inline uint32_t crc32(const std::string& bytes) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k)
        c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes)
    c = table[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

inline std::string bigEndian32(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

// A chunk with its length and a correct CRC.
inline std::string chunk(const std::string& type, const std::string& data) {
  return bigEndian32(static_cast<uint32_t>(data.size())) + type + data +
         bigEndian32(crc32(type + data));
}

inline std::string signature() {
  return "\x89PNG\r\n\x1A\n";
}

inline std::string header(uint32_t width, uint32_t height, uint8_t bitDepth, uint8_t colorType,
                          bool interlaced) {
  return chunk("IHDR", bigEndian32(width) + bigEndian32(height) +
                           std::string{static_cast<char>(bitDepth), static_cast<char>(colorType), 0,
                                       0, static_cast<char>(interlaced ? 1 : 0)});
}

// A zlib stream of stored blocks.
inline std::string zlibStored(const std::string& data) {
  std::string out = "\x78\x01";
  std::size_t offset = 0;
  do {
    std::size_t length = std::min<std::size_t>(data.size() - offset, 65535);
    bool last = offset + length == data.size();
    out += static_cast<char>(last ? 1 : 0);
    out += static_cast<char>(length & 0xFF);
    out += static_cast<char>(length >> 8);
    out += static_cast<char>(~length & 0xFF);
    out += static_cast<char>((~length >> 8) & 0xFF);
    out.append(data, offset, length);
    offset += length;
  } while (offset < data.size());
  uint32_t a = 1, b = 0;
  for (unsigned char c : data) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  return out + bigEndian32(b << 16 | a);
}

inline int channels(ColorType type) {
  switch (type) {
    case Grey:
      return 1;
    case RGB:
      return 3;
    case Palette:
      return 1;
    case GreyAlpha:
      return 2;
    case RGBA:
      return 4;
  }
  return 0;
}

// The filtered (filter type 0) scanlines of the pixels at x0 + i*dx, y0 + j*dy.
inline std::string scanlines(const Image& image, uint32_t x0, uint32_t y0, uint32_t dx,
                             uint32_t dy) {
  std::string out;
  if (image.width <= x0 || image.height <= y0) return out;
  for (uint32_t y = y0; y < image.height; y += dy) {
    out += '\0';
    uint32_t bits = 0;
    int used = 0;
    for (uint32_t x = x0; x < image.width; x += dx) {
      for (uint16_t sample : image.samples(x, y)) {
        if (image.bitDepth == 16) {
          out += static_cast<char>(sample >> 8);
          out += static_cast<char>(sample & 0xFF);
        } else if (image.bitDepth == 8) {
          out += static_cast<char>(sample);
        } else {
          bits = bits << image.bitDepth | sample;
          used += image.bitDepth;
          if (used == 8) {
            out += static_cast<char>(bits);
            bits = 0;
            used = 0;
          }
        }
      }
    }
    if (used > 0) out += static_cast<char>(bits << (8 - used));
  }
  return out;
}

inline std::string rawImageData(const Image& image) {
  if (!image.interlaced) return scanlines(image, 0, 0, 1, 1);
  const uint32_t passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                 {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  std::string out;
  for (const auto& p : passes)
    out += scanlines(image, p[0], p[1], p[2], p[3]);
  return out;
}

inline std::string encode(const Image& image) {
  std::string png = signature() + header(image.width, image.height, image.bitDepth, image.colorType,
                                         image.interlaced);
  if (!image.palette.empty()) png += chunk("PLTE", image.palette);
  if (!image.transparency.empty()) png += chunk("tRNS", image.transparency);
  return png + chunk("IDAT", zlibStored(rawImageData(image))) + chunk("IEND", "");
}

}  // namespace png_test
