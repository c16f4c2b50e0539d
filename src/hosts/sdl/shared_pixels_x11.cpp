// The window's pixels in memory the X server reads by itself. SDL's window surface waits for
// the server's reply after every update, and that reply wakes the program once more a frame;
// these pixels are sent and flushed, and nothing comes back.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/socket.h>

#include <algorithm>

#include "hosts/sdl/private/sdl_host.h"

namespace sdl_host {

namespace {

// Whether the server has read the pixels of the last put is known only from a reply, and none
// is asked for. A frame that follows the last put by less than this waits for the server
// first (the game's quick frames: keys, moves), as SDL's update did; a later one (the drift's
// steps, the blinks) takes the server as done with it, since a put of even a whole 4x window
// takes it a few milliseconds. Should it lag all the same, the pixels it reads late are newer
// ones, each of which is put again after it is written: the window may show part of a frame a
// moment early, never a stale one for long.
constexpr Uint64 assumed_done_ms = 50;

struct SharedImage {
  ::Display* x = nullptr;
  Window window = 0;
  GC gc = nullptr;
  XShmSegmentInfo segment{};
  XImage* image = nullptr;
  SDL_Surface* surface = nullptr;
  unsigned long last_put = 0;  // the request serial of the last put
  Uint64 last_put_ms = 0;
  bool put_once = false;
};

SharedImage shared;
int shm_opcode = -1;
bool failed = false;  // the server refused the shared pixels: SDL's surface from then on
XErrorHandler earlier_handler = nullptr;

int on_x_error(::Display* x, XErrorEvent* error) {
  const bool ours = error->request_code == shm_opcode ||
                    (shared.gc && error->resourceid == XGContextFromGC(shared.gc));
  if (ours) {
    failed = true;
    return 0;
  }
  return earlier_handler ? earlier_handler(x, error) : 0;
}

void watch_errors() {
  const XErrorHandler previous = XSetErrorHandler(on_x_error);
  if (previous != on_x_error) earlier_handler = previous;
}

// The server must share this machine's memory: a display reached over the network (ssh's
// forwarding too) would attach whichever segment bears the same number on its own host.
bool server_on_this_machine(::Display* x) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (getsockname(ConnectionNumber(x), reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return false;
  return address.ss_family == AF_UNIX;
}

bool eight_bit_channels(const Visual& visual) {
  const unsigned long masks[] = {visual.red_mask, visual.green_mask, visual.blue_mask};
  // A DirectColor visual passes the same pixels through its colour map, as for SDL's surface.
  return (visual.c_class == TrueColor || visual.c_class == DirectColor) &&
         std::all_of(std::begin(masks), std::end(masks), [](unsigned long mask) {
           return mask == 0xFF0000u || mask == 0xFF00u || mask == 0xFFu;
         });
}

bool attach_segment(::Display* x, size_t bytes) {
  shared.segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (shared.segment.shmid < 0) return false;
  void* address = shmat(shared.segment.shmid, nullptr, 0);
  if (address == reinterpret_cast<void*>(-1)) {
    shmctl(shared.segment.shmid, IPC_RMID, nullptr);
    return false;
  }
  shared.segment.shmaddr = static_cast<char*>(address);
  shared.segment.readOnly = False;
  const bool sent = XShmAttach(x, &shared.segment);
  XSync(x, False);  // an attach the server refuses shows as an error now
  // Gone once both sides let go of it, whichever ends first.
  shmctl(shared.segment.shmid, IPC_RMID, nullptr);
  if (sent && !failed) return true;
  shmdt(shared.segment.shmaddr);
  shared.segment = {};
  return false;
}

}  // namespace

SDL_Surface* shared_pixels_open(SDL_Window* window) {
  shared_pixels_close();
  if (failed) return nullptr;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  ::Display* x = info.info.x11.display;
  int first_event = 0, first_error = 0;
  if (!server_on_this_machine(x) || !XShmQueryExtension(x) ||
      !XQueryExtension(x, "MIT-SHM", &shm_opcode, &first_event, &first_error))
    return nullptr;
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(x, info.info.x11.window, &attributes) || !attributes.visual ||
      !eight_bit_channels(*attributes.visual))
    return nullptr;
  int width = 0, height = 0;
  SDL_GetWindowSizeInPixels(window, &width, &height);
  if (width <= 0 || height <= 0) return nullptr;
  watch_errors();
  shared.x = x;
  shared.window = info.info.x11.window;
  shared.image = XShmCreateImage(x, attributes.visual, static_cast<unsigned>(attributes.depth),
                                 ZPixmap, nullptr, &shared.segment, static_cast<unsigned>(width),
                                 static_cast<unsigned>(height));
  if (!shared.image || shared.image->bits_per_pixel != 32 ||
      !attach_segment(x, static_cast<size_t>(shared.image->bytes_per_line) * height)) {
    shared_pixels_close();
    return nullptr;
  }
  shared.image->data = shared.segment.shmaddr;
  shared.image->byte_order = SDL_BYTEORDER == SDL_BIG_ENDIAN ? MSBFirst : LSBFirst;
  XGCValues values{};
  values.graphics_exposures = False;
  shared.gc = XCreateGC(x, shared.window, GCGraphicsExposures, &values);
  // The pixel format SDL gives its own surface for this visual, so the colours map the same.
  const Uint32 format =
      SDL_MasksToPixelFormatEnum(32, static_cast<Uint32>(attributes.visual->red_mask),
                                 static_cast<Uint32>(attributes.visual->green_mask),
                                 static_cast<Uint32>(attributes.visual->blue_mask), 0);
  shared.surface = SDL_CreateRGBSurfaceWithFormatFrom(shared.image->data, width, height, 32,
                                                      shared.image->bytes_per_line, format);
  if (!shared.gc || !shared.surface) {
    shared_pixels_close();
    return nullptr;
  }
  return shared.surface;
}

void shared_pixels_close() {
  if (shared.surface) SDL_FreeSurface(shared.surface);
  if (shared.x) {
    if (shared.gc) XFreeGC(shared.x, shared.gc);
    if (shared.segment.shmaddr) {
      XShmDetach(shared.x, &shared.segment);
      XFlush(shared.x);
      shmdt(shared.segment.shmaddr);
    }
  }
  if (shared.image) {
    shared.image->data = nullptr;  // the segment's, not the image's to free
    XDestroyImage(shared.image);
  }
  shared = SharedImage{};
}

bool shared_pixels_failed() { return failed && shared.surface; }

void shared_pixels_before_drawing() {
  if (!shared.surface || !shared.put_once) return;
  if (static_cast<long>(XLastKnownRequestProcessed(shared.x) - shared.last_put) >= 0) return;
  if (SDL_GetTicks64() - shared.last_put_ms >= assumed_done_ms) return;
  XSync(shared.x, False);
}

bool shared_pixels_send(const SDL_Rect* rects, int count) {
  if (!shared.surface) return false;
  for (int i = 0; i < count; ++i) {
    const int left = std::max(rects[i].x, 0);
    const int top = std::max(rects[i].y, 0);
    const int right = std::min(rects[i].x + rects[i].w, shared.surface->w);
    const int bottom = std::min(rects[i].y + rects[i].h, shared.surface->h);
    if (right <= left || bottom <= top) continue;
    XShmPutImage(shared.x, shared.window, shared.gc, shared.image, left, top, left, top,
                 static_cast<unsigned>(right - left), static_cast<unsigned>(bottom - top), False);
    shared.last_put = NextRequest(shared.x) - 1;
    shared.last_put_ms = SDL_GetTicks64();
    shared.put_once = true;
  }
  XFlush(shared.x);
  return true;
}

}  // namespace sdl_host
