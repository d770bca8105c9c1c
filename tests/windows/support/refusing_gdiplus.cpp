// A gdiplus.dll whose GdiplusStartup fails, for a test program that has it beside itself: the loader finds a DLL
// in the program's own folder before the system's, so the program meets a GDI+ that will not start, through
// the same imports as with the real one. It exports every GDI+ function the Windows host imports.

#include <windows.h>

#include <objidl.h>

#include <gdiplus.h>

#include <cstdio>

using Gdiplus::GpStatus;

extern "C" {

__declspec(dllexport) GpStatus WINGDIPAPI
    GdiplusStartup(ULONG_PTR* token, const Gdiplus::GdiplusStartupInput*, Gdiplus::GdiplusStartupOutput*) {
  *token = 0;
  return Gdiplus::GenericError;
}

// Nothing was started, so nothing may be shut down; a program that tries fails loudly.
__declspec(dllexport) VOID WINGDIPAPI GdiplusShutdown(ULONG_PTR) {
  std::fputs("GdiplusShutdown called without a started session\n", stderr);
  ExitProcess(3);
}

__declspec(dllexport) GpStatus WINGDIPAPI GdipGetImageEncodersSize(UINT*, UINT*) {
  return Gdiplus::GdiplusNotInitialized;
}

__declspec(dllexport) GpStatus WINGDIPAPI GdipGetImageEncoders(UINT, UINT, Gdiplus::ImageCodecInfo*) {
  return Gdiplus::GdiplusNotInitialized;
}

__declspec(dllexport) GpStatus WINGDIPAPI GdipCreateBitmapFromHBITMAP(HBITMAP, HPALETTE, Gdiplus::GpBitmap**) {
  return Gdiplus::GdiplusNotInitialized;
}

__declspec(dllexport) GpStatus WINGDIPAPI
    GdipSaveImageToFile(Gdiplus::GpImage*, const WCHAR*, const CLSID*, const Gdiplus::EncoderParameters*) {
  return Gdiplus::GdiplusNotInitialized;
}

__declspec(dllexport) GpStatus WINGDIPAPI GdipDisposeImage(Gdiplus::GpImage*) {
  return Gdiplus::GdiplusNotInitialized;
}

}  // extern "C"
