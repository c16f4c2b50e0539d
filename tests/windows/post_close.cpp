// Posts WM_CLOSE to the top-level window with the given title, as the taskbar's "Close
// window" does.   post_close TITLE   Exit status 0 once posted, 1 when no such window.
#include <windows.h>

#include <string>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string title = argv[1];
  const std::wstring wide(title.begin(), title.end());  // the titles here are ASCII
  HWND window = FindWindowW(nullptr, wide.c_str());
  return window && PostMessageW(window, WM_CLOSE, 0, 0) ? 0 : 1;
}
