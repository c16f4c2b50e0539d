// Keys from SDL: the key map's terms for what SDL reports, and the window's own keys.
#include "hosts/sdl/private/sdl_host.h"
#include "input/keymap.h"

namespace sdl_host {

namespace {

// Only keys whose SDL codes can't be turned into a HostKey by counting from the start of a range
// need a row here; letters, F1 to F10 and keypad 1 to 9 are worked out in translate.
struct NamedKey {
  SDL_Keycode sym;
  HostKey key;
};

constexpr NamedKey named_keys[] = {
    {SDLK_RETURN, HostKey::enter},
    {SDLK_KP_ENTER, HostKey::keypad_enter},
    {SDLK_ESCAPE, HostKey::escape},
    {SDLK_BACKSPACE, HostKey::backspace},
    {SDLK_TAB, HostKey::tab},
    {SDLK_UP, HostKey::up},
    {SDLK_DOWN, HostKey::down},
    {SDLK_LEFT, HostKey::left},
    {SDLK_RIGHT, HostKey::right},
    {SDLK_HOME, HostKey::home},
    {SDLK_END, HostKey::end},
    {SDLK_PAGEUP, HostKey::page_up},
    {SDLK_PAGEDOWN, HostKey::page_down},
    {SDLK_INSERT, HostKey::insert},
    {SDLK_DELETE, HostKey::del},
    {SDLK_KP_0, HostKey::keypad_0},
    {SDLK_KP_PERIOD, HostKey::keypad_period},
    {SDLK_F12, HostKey::f12},
};

// The modifiers are filled in before the key is looked up, so a key that matches no branch still
// carries them, and its press.key keeps the value HostKeyPress starts with.
HostKeyPress translate(const SDL_Keysym& keysym) {
  HostKeyPress press;
  press.ctrl = keysym.mod & KMOD_CTRL;
  press.alt = keysym.mod & KMOD_LALT;
  press.right_alt = keysym.mod & KMOD_RALT;
  press.shift = keysym.mod & KMOD_SHIFT;
  press.num_lock = num_lock_on(keysym.mod);
  const SDL_Keycode sym = keysym.sym;
  // SDL reports a letter key by its lower-case code even with Shift down, so press.letter is lower
  // case and Shift travels only in press.shift.
  if (sym >= SDLK_a && sym <= SDLK_z) {
    press.key = HostKey::letter;
    press.letter = static_cast<char>('a' + (sym - SDLK_a));
  } else if (sym >= 128 && !(sym & SDLK_SCANCODE_MASK) && keysym.scancode >= SDL_SCANCODE_A &&
             keysym.scancode <= SDL_SCANCODE_Z) {
    // A letter of another script: Ctrl+letter goes by the key's place, as on a PC.
    press.key = HostKey::letter;
    // With a Cyrillic layout the key in the Q place has a sym above 127 and scancode 20;
    // SDL_SCANCODE_A is 4, so 'a' + 16 gives 'q'.
    press.letter = static_cast<char>('a' + (keysym.scancode - SDL_SCANCODE_A));
  } else if (sym >= SDLK_F1 && sym <= SDLK_F10) {
    // This needs f1 to f10 to stay consecutive in HostKey, as they are in SDL: F3 is two past
    // SDLK_F1 and so becomes f1 + 2.
    press.key = static_cast<HostKey>(static_cast<int>(HostKey::f1) + (sym - SDLK_F1));
  } else if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) {
    // SDL puts keypad 0 after keypad 9, so 0 can't join this run and sits in named_keys.
    press.key = static_cast<HostKey>(static_cast<int>(HostKey::keypad_1) + (sym - SDLK_KP_1));
  } else {
    for (const NamedKey& named : named_keys) {
      if (named.sym == sym) press.key = named.key;
    }
  }
  return press;
}

}  // namespace

// Right Shift is bit 0 and left Shift bit 1, so both together give 3.
int16_t shift_flags(Uint16 mod) {
  return static_cast<int16_t>(((mod & KMOD_RSHIFT) ? 1 : 0) | ((mod & KMOD_LSHIFT) ? 2 : 0));
}

// The shift flags go out first, for every key down, even one that goes on to send no code.
void on_key_down(const SDL_KeyboardEvent& key) {
  kbd_host_shift(shift_flags(key.keysym.mod));
  display.swallow_text = false;
  const bool alt = key.keysym.mod & KMOD_ALT;
  if (key.keysym.sym == SDLK_F11 ||
      (alt && (key.keysym.sym == SDLK_RETURN || key.keysym.sym == SDLK_KP_ENTER))) {
    // Set before the repeat test, so the repeats of a held F11 or Alt+Enter are swallowed too,
    // though only the first press toggles the screen.
    display.swallow_text = true;
    if (!key.repeat) toggle_full_screen();
    return;
  }
  const KeyCode code = keymap_key_press(translate(key.keysym));
  display.swallow_text = code.swallow_text;
  // A negative code means nothing to send, while 0 is still sent; swallow_text has been taken from
  // the result either way.
  if (code.code >= 0) kbd_host_key(static_cast<uint16_t>(code.code));
}

}  // namespace sdl_host
