// A game controller as keys: which key each button gives, and the d-pad and left stick as
// eight directions. Knows no controller library; the host feeds it what the pad reports.
#pragma once
#include <cstdint>

enum class PadButton : uint8_t {
  south,  // A
  east,   // B
  west,   // X
  north,  // Y
  back,
  start,
  left_shoulder,
  right_shoulder,
  other,
};

// The BIOS key code a button gives, or -1 for none (the d-pad goes through pad_direction_code).
int32_t pad_button_code(PadButton button);

// The key of the direction the held d-pad arrows point to (opposites cancel), or -1 for none.
int32_t pad_direction_code(bool up, bool down, bool left, bool right);

// The left stick: one move each time it is pushed out, in the eighth of the circle it points
// to; it must come back towards the centre before it moves again.
class PadStick {
 public:
  // Axis values -32768 .. 32767, y growing downwards. Returns the key code, or -1.
  int32_t moved_to(int x, int y);

 private:
  bool pushed_out_ = false;
};
