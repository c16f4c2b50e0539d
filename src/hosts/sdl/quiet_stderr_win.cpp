// A Windows window program has no console for the libraries to write to: nothing to quiet.
#include "hosts/sdl/private/sdl_host.h"

namespace sdl_host {

QuietStderr::QuietStderr() = default;

QuietStderr::~QuietStderr() = default;

}  // namespace sdl_host
