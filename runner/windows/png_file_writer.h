#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace vantrel::win32 {

// Saves bitmaps as PNG files with GDI+'s own PNG encoder. GDI+ must be running (GdiplusSession) while a writer
// is used; a writer may be used on any thread.
class PngFileWriter {
 public:
  PngFileWriter();

  // True only when the whole file was saved. The bitmap must not be selected into a device context.
  bool write(HBITMAP bitmap, const std::wstring& path) const;

 private:
  // Absent when GDI+ offers no PNG encoder; every write then fails.
  std::optional<CLSID> m_encoder;
};

}  // namespace vantrel::win32
