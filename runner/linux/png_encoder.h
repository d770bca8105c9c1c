#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

struct libdeflate_compressor;

namespace vantrel {

// Encodes 32-bit screen pixels as an 8-bit RGB PNG (any decoder reads it), in memory. Plain C++ without Qt or X, and
// Windows' 32-bit bitmaps are one of its byte orders: the Windows host encodes with the same code.
//
// Each row goes through PNG's "Up" filter while its pixels are packed to RGB, in one pass, and the whole image is
// then deflated at once with libdeflate: screens repeat from one row to the next, which "Up" turns into runs of
// zeros, and libdeflate compresses a whole buffer several times faster than zlib's stream at a like size.
//
// An encoder keeps its buffers (a few bytes a pixel) from one image to the next: fresh ones would cost a page fault
// per 4 KiB, which in a virtual machine took longer than the compression itself (bench/capture). Use from one
// thread at a time.
class PngEncoder {
 public:
  // Where a pixel's colours sit in its four bytes in memory; the fourth byte is ignored. BgrX is Qt's RGB32 on a
  // little-endian host and a 32-bit Windows bitmap; XRgb is Qt's RGB32 on a big-endian host.
  enum class ByteOrder { BgrX, XRgb };

  struct Pixels {
    int width;
    int height;
    // Bytes from the start of one row to the start of the next, at least width * 4.
    std::ptrdiff_t stride;
    const unsigned char* data;
    ByteOrder order;
  };

  // libdeflate's level, 0-12. Measured on a 1920x1080 desktop (bench/capture): 2 makes a file a few percent smaller
  // than libpng's with zlib at 1 in about half its time; 1 is no faster and makes a file a tenth larger, 3 and up
  // gain little size for more time.
  static constexpr int screenshotLevel = 2;

  explicit PngEncoder(int level = screenshotLevel);
  ~PngEncoder();
  PngEncoder(const PngEncoder&) = delete;
  PngEncoder& operator=(const PngEncoder&) = delete;

  // The whole PNG file, valid until the next call; empty when the pixels are empty or malformed (a stride below
  // width * 4, no data), too large for one PNG, memory runs out, or the level is not one of libdeflate's.
  std::span<const unsigned char> encode(const Pixels& pixels);

 private:
  struct CompressorDeleter {
    void operator()(libdeflate_compressor* compressor) const;
  };
  std::unique_ptr<libdeflate_compressor, CompressorDeleter> m_compressor;
  std::vector<unsigned char> m_filtered;
  std::vector<unsigned char> m_file;
};

}  // namespace vantrel
