// The floor of listening to the desktop's input: a plain Xlib client that takes the same raw XInput2 events as the
// input channel and does nothing with them but read them. Prints "listening" once selected; runs until killed.
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <cstdio>

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 1;
  int opcode = 0;
  int firstEvent = 0;
  int firstError = 0;
  int major = 2;
  int minor = 2;
  if (!XQueryExtension(display, "XInputExtension", &opcode, &firstEvent, &firstError) ||
      XIQueryVersion(display, &major, &minor) != Success) {
    return 1;
  }
  unsigned char mask[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(mask, XI_RawKeyPress);
  XISetMask(mask, XI_RawButtonPress);
  XISetMask(mask, XI_RawMotion);
  XIEventMask selection{XIAllMasterDevices, int(sizeof mask), mask};
  XISelectEvents(display, DefaultRootWindow(display), &selection, 1);
  XSync(display, False);
  std::printf("listening\n");
  std::fflush(stdout);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.xcookie.type == GenericEvent && event.xcookie.extension == opcode &&
        XGetEventData(display, &event.xcookie)) {
      XFreeEventData(display, &event.xcookie);
    }
  }
}
