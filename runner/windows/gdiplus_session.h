#pragma once

#include <windows.h>

namespace vantrel::win32 {

// GDI+ for as long as this object lives: started when it is made, shut down when it goes if it did start. A
// session that did not start stays usable and says so through started(); nothing else of GDI+ may be used then.
class GdiplusSession {
 public:
  GdiplusSession();
  ~GdiplusSession();
  GdiplusSession(const GdiplusSession&) = delete;
  GdiplusSession& operator=(const GdiplusSession&) = delete;

  bool started() const { return m_token != 0; }

 private:
  ULONG_PTR m_token = 0;
};

}  // namespace vantrel::win32
