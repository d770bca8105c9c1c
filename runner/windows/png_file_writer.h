#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace vantrel {
class PngEncoder;
}

namespace vantrel::win32 {

// Saves bitmaps as PNG files with the encoder the Linux host uses (runner/linux/png_encoder.h, on libdeflate, measured
// in bench/capture), in place of GDI+'s. Like GDI+ it writes straight to the path given (the tests hand it a pipe);
// a file that could not be written whole is removed. A writer keeps its buffers from one file to the next; use one
// from one thread at a time.
class PngFileWriter {
 public:
  PngFileWriter();
  ~PngFileWriter();
  PngFileWriter(const PngFileWriter&) = delete;
  PngFileWriter& operator=(const PngFileWriter&) = delete;

  // True only when the whole file was saved. The bitmap must not be selected into a device context.
  bool write(HBITMAP bitmap, const std::wstring& path);

 private:
  std::unique_ptr<PngEncoder> m_encoder;
  // The bitmap's pixels as 32-bit top-down rows.
  std::vector<unsigned char> m_pixels;
};

}  // namespace vantrel::win32
