#include "platform/graphics/CGImagePNG.h"

#include <png.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <vector>

// libpng reports errors by longjmp. Every libpng call therefore runs inside `guarded`, whose
// frame holds nothing with a destructor; all C++ objects live in the callers, which the jump
// never crosses. The callbacks below are plain C-style functions for the same reason.

namespace {

struct ErrorContext {
  char message[256] = {};
};

struct MemorySource {
  const uint8_t* data;
  std::size_t size;
  std::size_t offset;
  bool exhausted;
};

struct FileSink {
  std::FILE* file;
  int errorNumber;
};

[[noreturn]] void onError(png_structp png, png_const_charp message) {
  auto* context = static_cast<ErrorContext*>(png_get_error_ptr(png));
  std::snprintf(context->message, sizeof context->message, "%s", message ? message : "");
  png_longjmp(png, 1);
}

// Warnings concern ancillary data that libpng has already discarded; the image is still good.
void onWarning(png_structp, png_const_charp) {}

// libpng allocates a text chunk's declared length before reading it, so a tiny hostile file
// can ask for gigabytes. Its real needs for an image within our limits are row buffers and
// chunk contents of a few megabytes; a refused block makes it skip the chunk or fail cleanly.
constexpr png_alloc_size_t kLargestLibpngBlock = 32 * 1024 * 1024;

png_voidp allocateForLibpng(png_structp, png_alloc_size_t size) {
  return size <= kLargestLibpngBlock ? std::malloc(size) : nullptr;
}

void freeForLibpng(png_structp, png_voidp block) {
  std::free(block);
}

void readFromMemory(png_structp png, png_bytep out, std::size_t length) {
  auto* source = static_cast<MemorySource*>(png_get_io_ptr(png));
  if (length > source->size - source->offset) {
    source->exhausted = true;
    png_error(png, "unexpected end of data");
  }
  std::memcpy(out, source->data + source->offset, length);
  source->offset += length;
}

void writeToFile(png_structp png, png_bytep data, std::size_t length) {
  auto* sink = static_cast<FileSink*>(png_get_io_ptr(png));
  if (std::fwrite(data, 1, length, sink->file) != length) {
    sink->errorNumber = errno;
    png_error(png, "write error");
  }
}

void flushFile(png_structp png) {
  auto* sink = static_cast<FileSink*>(png_get_io_ptr(png));
  std::fflush(sink->file);
}

template <class Step>
bool guarded(png_structp png, const Step& step) {
  if (setjmp(png_jmpbuf(png))) return false;
  step();
  return true;
}

class ReadStruct {
 public:
  explicit ReadStruct(ErrorContext& errors) {
    png_ = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &errors, onError, onWarning, nullptr,
                                    allocateForLibpng, freeForLibpng);
    if (png_ != nullptr) info_ = png_create_info_struct(png_);
  }
  ~ReadStruct() { png_destroy_read_struct(&png_, info_ != nullptr ? &info_ : nullptr, nullptr); }
  ReadStruct(const ReadStruct&) = delete;
  ReadStruct& operator=(const ReadStruct&) = delete;

  bool valid() const { return png_ != nullptr && info_ != nullptr; }
  png_structp png() const { return png_; }
  png_infop info() const { return info_; }

 private:
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

class WriteStruct {
 public:
  explicit WriteStruct(ErrorContext& errors) {
    png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, &errors, onError, onWarning);
    if (png_ != nullptr) info_ = png_create_info_struct(png_);
  }
  ~WriteStruct() { png_destroy_write_struct(&png_, info_ != nullptr ? &info_ : nullptr); }
  WriteStruct(const WriteStruct&) = delete;
  WriteStruct& operator=(const WriteStruct&) = delete;

  bool valid() const { return png_ != nullptr && info_ != nullptr; }
  png_structp png() const { return png_; }
  png_infop info() const { return info_; }

 private:
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

CGImageDecodeResult failure(std::string error) {
  return {nullptr, std::move(error)};
}

CGImageDecodeResult libpngFailure(const MemorySource& source, const ErrorContext& errors) {
  if (source.exhausted) return failure("the PNG data is truncated");
  return failure(std::string("the PNG data is corrupt (") + errors.message + ")");
}

// Asks libpng for 8-bit RGBA whatever the stored format is. Returns the number of interlace
// passes.
int requestRGBA8(png_structp png, png_infop info) {
  int colorType = png_get_color_type(png, info);
  int bitDepth = png_get_bit_depth(png, info);
  bool hasTransparencyChunk = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (hasTransparencyChunk) png_set_tRNS_to_alpha(png);
  if (bitDepth == 16) png_set_scale_16(png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
    png_set_gray_to_rgb(png);
  }
  if ((colorType & PNG_COLOR_MASK_ALPHA) == 0 && !hasTransparencyChunk) {
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  }
  int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  return passes;
}

}  // namespace

CGImageDecodeResult CGImageCreateWithPNGData(const uint8_t* data, std::size_t size) {
  constexpr std::size_t kSignatureLength = 8;
  if (data == nullptr || size == 0) return failure("the data is empty, not a PNG image");
  std::size_t checked = size < kSignatureLength ? size : kSignatureLength;
  if (png_sig_cmp(data, 0, checked) != 0) {
    return failure("not a PNG image (the PNG signature is missing)");
  }
  if (size < kSignatureLength) return failure("the PNG data is truncated");

  ErrorContext errors;
  MemorySource source{data, size, 0, false};
  ReadStruct reader(errors);
  if (!reader.valid()) return failure("out of memory for the PNG decoder");
  png_structp png = reader.png();
  png_infop info = reader.info();
  png_set_read_fn(png, &source, readFromMemory);
  // libpng's own limit would reject large images with a vaguer message; ours follows.
  png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
  // Mutated files almost never keep valid checksums; checking them would stop the fuzzer at
  // the first chunk.
  png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
  png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif

  if (!guarded(png, [&] { png_read_info(png, info); })) return libpngFailure(source, errors);
  png_uint_32 width = png_get_image_width(png, info);
  png_uint_32 height = png_get_image_height(png, info);
  if (width > kCGImagePNGMaxDimension || height > kCGImagePNGMaxDimension) {
    return failure("the PNG image is too large: " + std::to_string(width) + " x " +
                   std::to_string(height) + " pixels (at most " +
                   std::to_string(kCGImagePNGMaxDimension) + " x " +
                   std::to_string(kCGImagePNGMaxDimension) + ")");
  }
  // Deflate packs at most about 1032 bytes into one, so a file too short for the pixels it
  // declares is cut short; saying so now spares allocating the bitmap.
  constexpr uint64_t kDeflateMaximumRatio = 1032;
  uint64_t bitsPerPixel = uint64_t(png_get_channels(png, info)) * png_get_bit_depth(png, info);
  uint64_t leastPixelBytes = (uint64_t(width) * height * bitsPerPixel + 7) / 8;
  if ((size - source.offset) * kDeflateMaximumRatio < leastPixelBytes) {
    return failure("the PNG data is truncated");
  }
  int passes = 1;
  if (!guarded(png, [&] { passes = requestRGBA8(png, info); })) {
    return libpngFailure(source, errors);
  }
  std::size_t rowBytes = std::size_t(width) * 4;
  if (png_get_rowbytes(png, info) != rowBytes) {
    return failure("the PNG pixel format could not be converted to RGBA");
  }

  std::vector<uint8_t> pixels;
  try {
    if (passes == 1) {
      // Row by row, growing the bitmap as rows arrive, so that a file whose data breaks off
      // early fails before all the memory is taken.
      for (png_uint_32 row = 0; row < height; ++row) {
        pixels.resize(pixels.size() + rowBytes);
        png_bytep target = pixels.data() + std::size_t(row) * rowBytes;
        if (!guarded(png, [&] { png_read_row(png, target, nullptr); })) {
          return libpngFailure(source, errors);
        }
      }
    } else {
      pixels.resize(rowBytes * height);
      std::vector<png_bytep> rows(height);
      for (png_uint_32 row = 0; row < height; ++row)
        rows[row] = pixels.data() + row * rowBytes;
      if (!guarded(png, [&] { png_read_image(png, rows.data()); })) {
        return libpngFailure(source, errors);
      }
    }
  } catch (const std::bad_alloc&) {
    return failure("out of memory for a " + std::to_string(width) + " x " + std::to_string(height) +
                   " PNG image");
  }
  if (!guarded(png, [&] { png_read_end(png, nullptr); })) return libpngFailure(source, errors);
  return {CGImage::createWithRGBA(width, height, std::move(pixels)), {}};
}

CGImageDecodeResult CGImageCreateWithPNGFile(const std::string& path) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) {
    return failure(path + ": is a folder, not a PNG file");
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    return failure(path + ": cannot open the file (" + std::strerror(errno) + ")");
  }
  std::vector<uint8_t> bytes;
  uint8_t buffer[65536];
  std::size_t count;
  while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    bytes.insert(bytes.end(), buffer, buffer + count);
  }
  bool readFailed = std::ferror(file) != 0;
  int readError = errno;
  std::fclose(file);
  if (readFailed)
    return failure(path + ": cannot read the file (" + std::strerror(readError) + ")");

  CGImageDecodeResult result = CGImageCreateWithPNGData(bytes.data(), bytes.size());
  if (!result.error.empty()) result.error = path + ": " + result.error;
  return result;
}

std::string CGImageWritePNGFile(const std::shared_ptr<CGImage>& image, const std::string& path) {
  if (!image) return path + ": no image to write";
  // Written beside the target and renamed over it at the end, so that readers never see half
  // a file and a failure leaves the old file, if any, as it was.
  static std::atomic<unsigned> counter{0};
  std::string partial =
      path + ".partial-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  std::FILE* file = std::fopen(partial.c_str(), "wb");
  if (file == nullptr) return path + ": cannot create the file (" + std::strerror(errno) + ")";

  std::string problem;
  {
    ErrorContext errors;
    FileSink sink{file, 0};
    WriteStruct writer(errors);
    std::vector<png_bytep> rows(image->height());
    for (std::size_t row = 0; row < rows.size(); ++row) {
      rows[row] = const_cast<png_bytep>(image->data() + row * image->bytesPerRow());
    }
    if (!writer.valid()) {
      problem = "out of memory for the PNG encoder";
    } else {
      png_structp png = writer.png();
      png_infop info = writer.info();
      bool written = guarded(png, [&] {
        png_set_write_fn(png, &sink, writeToFile, flushFile);
        png_set_IHDR(png, info, static_cast<png_uint_32>(image->width()),
                     static_cast<png_uint_32>(image->height()), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        png_write_image(png, rows.data());
        png_write_end(png, info);
      });
      if (!written) {
        problem = sink.errorNumber != 0 ? std::string(std::strerror(sink.errorNumber))
                                        : std::string(errors.message);
      }
    }
  }
  if (std::fclose(file) != 0 && problem.empty()) problem = std::strerror(errno);
  if (problem.empty() && std::rename(partial.c_str(), path.c_str()) != 0) {
    problem = std::strerror(errno);
  }
  if (problem.empty()) return {};
  std::remove(partial.c_str());
  return path + ": cannot write the PNG file (" + problem + ")";
}
