// What a user meets in the real program, and what the program tests need of their display: a display that
// stays the same server while short-lived clients (xdotool, import, a program that quits before the next
// start) come and go.

#include <gtest/gtest.h>

#include <string>

#include "KivoPlayerMac/tests/ProgramSession.h"

// Last: Xlib's macros (Bool, None, Status) would rename words of the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

using programtest::ProgramSession;

namespace {

// Opens the display, reads the root window's mark, writes it when asked, and closes the connection again.
// Answers whether the display could be opened; `found` tells whether the mark stood there.
bool visitDisplay(const std::string& display, bool write, bool* found) {
  Display* connection = XOpenDisplay(display.c_str());
  if (!connection) {
    return false;
  }
  const Atom mark = XInternAtom(connection, "PROGRAM_TEST_MARK", False);
  const Window root = DefaultRootWindow(connection);
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  *found = XGetWindowProperty(connection, root, mark, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                              &data) == Success &&
           type == XA_CARDINAL && items == 1;
  if (data) {
    XFree(data);
  }
  if (write) {
    const long value = 1;
    XChangeProperty(connection, root, mark, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
    XSync(connection, False);
  }
  XCloseDisplay(connection);
  return true;
}

}  // namespace

// Each connection below is the display's only client, so each close leaves it without clients. A server
// that resets then drops whoever connects during the reset (the program's start failed with "cannot open a
// display" that way) and forgets the root window's properties, which is what this sees.
TEST(ProgramDisplay, StaysTheSameServerWhileShortClientsComeAndGo) {
  ProgramSession session;
  bool found = false;
  ASSERT_TRUE(visitDisplay(session.display(), true, &found)) << session.display();
  for (int visit = 0; visit < 20; ++visit) {
    ASSERT_TRUE(visitDisplay(session.display(), false, &found)) << "visit " << visit;
    ASSERT_TRUE(found) << "the display was reset before visit " << visit;
  }
}
