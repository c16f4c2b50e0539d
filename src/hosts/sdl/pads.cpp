// Game controllers as keys: SDL's buttons and left stick through the pad's mapping.
#include "hosts/sdl/private/sdl_host.h"
#include "input/pad.h"

namespace sdl_host {

// The handles in pads.open are owned here from open_pad until close_pad or close_pads; the one
// stick serves all the open controllers.
Pads pads;

namespace {

// The d-pad comes out as other, since on_pad_button works out its code from the held directions
// instead.
PadButton pad_button(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
      return PadButton::south;
    case SDL_CONTROLLER_BUTTON_B:
      return PadButton::east;
    case SDL_CONTROLLER_BUTTON_X:
      return PadButton::west;
    case SDL_CONTROLLER_BUTTON_Y:
      return PadButton::north;
    case SDL_CONTROLLER_BUTTON_BACK:
      return PadButton::back;
    case SDL_CONTROLLER_BUTTON_START:
      return PadButton::start;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return PadButton::left_shoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return PadButton::right_shoulder;
    default:
      return PadButton::other;
  }
}

bool is_dpad(Uint8 button) {
  return button == SDL_CONTROLLER_BUTTON_DPAD_UP || button == SDL_CONTROLLER_BUTTON_DPAD_DOWN ||
         button == SDL_CONTROLLER_BUTTON_DPAD_LEFT || button == SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
}

// Two arrows pressed together arrive as two events: the direction waits for the last.
bool more_queued(Uint32 type) { return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, type, type) > 0; }

}  // namespace

// SDL opens a controller by device index but names it by instance id afterwards, which is why
// close_pad takes a different kind of number. A failed open adds nothing to the list.
void open_pad(int device_index) {
  if (!SDL_IsGameController(device_index)) return;
  if (SDL_GameController* pad = SDL_GameControllerOpen(device_index)) pads.open.push_back(pad);
}

void close_pad(SDL_JoystickID instance) {
  for (auto it = pads.open.begin(); it != pads.open.end(); ++it) {
    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == instance) {
      SDL_GameControllerClose(*it);
      // Erasing invalidates the iterator, so the loop must be left at once.
      pads.open.erase(it);
      return;
    }
  }
}

// The handles are closed while the controller subsystem is still up. Assigning a fresh Pads then
// drops the stale pointers and resets the stick, so a second call finds nothing to close.
void close_pads() {
  for (SDL_GameController* pad : pads.open) SDL_GameControllerClose(pad);
  pads = Pads{};
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// A press from a controller that is no longer open finds no handle and is dropped.
void on_pad_button(const SDL_ControllerButtonEvent& press) {
  SDL_GameController* pad = SDL_GameControllerFromInstanceID(press.which);
  if (!pad) return;
  int32_t code = pad_button_code(pad_button(press.button));
  if (is_dpad(press.button)) {
    // With Up and Right both queued, the Up event returns here and the Right event then finds both
    // held, so one diagonal is sent rather than two arrows. The peek leaves the queue as it was.
    if (more_queued(SDL_CONTROLLERBUTTONDOWN)) return;
    // This asks for the pad's present state, not the event's button, so an Up held from earlier
    // still counts when Right goes down.
    auto held = [pad](SDL_GameControllerButton button) {
      return SDL_GameControllerGetButton(pad, button) != 0;
    };
    code = pad_direction_code(
        held(SDL_CONTROLLER_BUTTON_DPAD_UP), held(SDL_CONTROLLER_BUTTON_DPAD_DOWN),
        held(SDL_CONTROLLER_BUTTON_DPAD_LEFT), held(SDL_CONTROLLER_BUTTON_DPAD_RIGHT));
  }
  if (code >= 0) kbd_host_key(static_cast<uint16_t>(code));
}

void on_pad_axis(const SDL_ControllerAxisEvent& motion) {
  // Right stick and trigger motion stops here, before the queue or the stick is touched.
  if (motion.axis != SDL_CONTROLLER_AXIS_LEFTX && motion.axis != SDL_CONTROLLER_AXIS_LEFTY) return;
  // A moving stick queues many events; skipping to the last loses nothing, because both axes are
  // read afresh below.
  if (more_queued(SDL_CONTROLLERAXISMOTION)) return;
  SDL_GameController* pad = SDL_GameControllerFromInstanceID(motion.which);
  if (!pad) return;
  // One event tells of a single axis, but a direction needs the pair, so X and Y are both read
  // from the controller.
  const int32_t code =
      pads.stick.moved_to(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX),
                          SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY));
  if (code >= 0) kbd_host_key(static_cast<uint16_t>(code));
}

}  // namespace sdl_host
