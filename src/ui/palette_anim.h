// The drift of colour 9 and the blink of colour 1, as hooks on the timer tick.
#pragma once
struct DriftState {
  int counter;
  int red, green, blue;
  int red_dir, green_dir, blue_dir;  // 0 falling, -1 rising
};
struct FlashState {
  int counter;  // 0 at load only
  int level;    // 42 at load only
};
extern DriftState drift;
extern FlashState flash;

void ui_drift_start();
void ui_drift_tick();
void ui_drift_stop();
void ui_flash_start();
void ui_flash_tick();
void ui_flash_stop();
