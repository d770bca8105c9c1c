#include "png_file_writer.h"

#include "png_encoder.h"

#include <algorithm>
#include <new>
#include <span>

namespace vantrel::win32 {
namespace {

// The bitmap's pixels read into `pixels` as 32-bit top-down rows, B, G, R and an unused byte each.
bool readPixels(HBITMAP bitmap, std::vector<unsigned char>& pixels, int& width, int& height) {
  BITMAP size{};
  if (!GetObjectW(bitmap, sizeof size, &size) || size.bmWidth <= 0 || size.bmHeight <= 0) return false;
  width = size.bmWidth;
  height = size.bmHeight;
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = width;
  format.bmiHeader.biHeight = -height;  // top-down
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  try {
    pixels.resize(std::size_t(width) * 4 * std::size_t(height));
  } catch (const std::bad_alloc&) {
    return false;
  }
  const HDC screen = GetDC(nullptr);
  if (!screen) return false;
  const int rows = GetDIBits(screen, bitmap, 0, UINT(height), pixels.data(), &format, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  return rows == height;
}

bool writeWhole(const std::wstring& path, std::span<const unsigned char> bytes) {
  const HANDLE file =
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool written = true;
  for (std::size_t done = 0; written && done < bytes.size();) {
    DWORD wrote = 0;
    const DWORD chunk = DWORD(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    written = WriteFile(file, bytes.data() + done, chunk, &wrote, nullptr) && wrote > 0;
    done += wrote;
  }
  written = CloseHandle(file) && written;
  if (!written) DeleteFileW(path.c_str());
  return written;
}

}  // namespace

PngFileWriter::PngFileWriter() : m_encoder(std::make_unique<PngEncoder>()) {}

PngFileWriter::~PngFileWriter() = default;

bool PngFileWriter::write(HBITMAP bitmap, const std::wstring& path) {
  if (path.empty() || path.find(L'\0') != std::wstring::npos) return false;
  int width = 0;
  int height = 0;
  if (!readPixels(bitmap, m_pixels, width, height)) return false;
  const std::span<const unsigned char> png =
      m_encoder->encode({width, height, std::ptrdiff_t(width) * 4, m_pixels.data(), PngEncoder::ByteOrder::BgrX});
  return !png.empty() && writeWhole(path, png);
}

}  // namespace vantrel::win32
