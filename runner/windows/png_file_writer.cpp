#include "png_file_writer.h"

#include <objidl.h>

#include <gdiplus.h>

#include <cwchar>
#include <vector>

namespace vantrel::win32 {
namespace {

namespace flat = Gdiplus::DllExports;

std::optional<CLSID> pngEncoder() {
  UINT count = 0;
  UINT size = 0;
  if (flat::GdipGetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0) return std::nullopt;
  // The codec records point at strings stored after them in the same buffer, so it is fetched as raw bytes.
  std::vector<unsigned char> buffer(size, 0);
  auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  if (flat::GdipGetImageEncoders(count, size, encoders) != Gdiplus::Ok) return std::nullopt;
  for (UINT i = 0; i < count; ++i) {
    if (encoders[i].MimeType && std::wcscmp(encoders[i].MimeType, L"image/png") == 0) return encoders[i].Clsid;
  }
  return std::nullopt;
}

}  // namespace

PngFileWriter::PngFileWriter() : m_encoder(pngEncoder()) {}

bool PngFileWriter::write(HBITMAP bitmap, const std::wstring& path) const {
  if (!m_encoder) return false;
  Gdiplus::GpBitmap* image = nullptr;
  if (flat::GdipCreateBitmapFromHBITMAP(bitmap, nullptr, &image) != Gdiplus::Ok) return false;
  const bool saved = flat::GdipSaveImageToFile(image, path.c_str(), &*m_encoder, nullptr) == Gdiplus::Ok;
  flat::GdipDisposeImage(image);
  return saved;
}

}  // namespace vantrel::win32
