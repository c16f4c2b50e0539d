// What SDL does not tell about an X11 session: whether a window manager runs there, and
// whether the window is fully covered.
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "hosts/sdl/private/sdl_host.h"

namespace sdl_host {

bool x11_window_manager_missing(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  ::Display* x = info.info.x11.display;
  // A window manager that follows the desktop conventions names its window on the root.
  const Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return true;
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long left = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(x, DefaultRootWindow(x), check, 0, 1, False, XA_WINDOW,
                                        &type, &format, &count, &left, &data);
  if (data) XFree(data);
  return status != Success || type != XA_WINDOW || count == 0;
}

void x11_watch_covering(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes)) return;
  XSelectInput(info.info.x11.display, info.info.x11.window,
               attributes.your_event_mask | VisibilityChangeMask);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool x11_covering_changed(const SDL_SysWMmsg* msg, bool* covered) {
  if (!msg || msg->subsystem != SDL_SYSWM_X11) return false;
  const XEvent& event = msg->msg.x11.event;
  if (event.type != VisibilityNotify) return false;
  *covered = event.xvisibility.state == VisibilityFullyObscured;
  return true;
}

}  // namespace sdl_host
