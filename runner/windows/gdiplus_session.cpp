#include "gdiplus_session.h"

#include <objidl.h>

#include <gdiplus.h>

namespace vantrel::win32 {

GdiplusSession::GdiplusSession() {
  // Version 1, no debug callback, GDI+'s own background thread and the external codecs left on.
  const Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok) m_token = token;
}

GdiplusSession::~GdiplusSession() {
  if (m_token != 0) Gdiplus::GdiplusShutdown(m_token);
}

}  // namespace vantrel::win32
