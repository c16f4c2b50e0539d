#include <windows.h>

#include <atomic>
#include <csignal>

#include "system/quit_signals.h"

namespace {

// The game thread may be anywhere in its shut-down when the session ends: give it this long
// to write the hall of fame before the system may end the process.
constexpr DWORD shutdown_grace_ms = 20000;
constexpr wchar_t watcher_class[] = L"SkrandelSessionWatcher";

std::atomic<bool> session_quit{false};
DWORD game_thread_id = 0;
HANDLE game_thread = nullptr;

// A window close wakes the game thread from any wait and ends it the usual way.
BOOL CALLBACK close_window(HWND window, LPARAM) {
  PostMessageW(window, WM_CLOSE, 0, 0);
  return TRUE;
}

void request_quit() {
  session_quit = true;
  EnumThreadWindows(game_thread_id, close_window, 0);
}

// The C runtime's own: Ctrl+C in a console, and raise().
void on_signal(int) { session_quit = true; }

// The session ends once every program has returned from WM_ENDSESSION, so this one returns
// only when the game thread has finished (the process then ends) or the grace has run out.
LRESULT CALLBACK watcher_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_QUERYENDSESSION:
      request_quit();
      return TRUE;
    case WM_ENDSESSION:
      if (wparam) {
        request_quit();
        WaitForSingleObject(game_thread, shutdown_grace_ms);
      }
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

// Only top-level windows hear that the session ends, and the game thread may be busy when it
// does: a hidden window on a thread of its own listens.
DWORD WINAPI watch_session(LPVOID) {
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = watcher_proc;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = watcher_class;
  if (!RegisterClassW(&window_class)) return 1;
  HWND window = CreateWindowExW(0, watcher_class, L"", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr,
                                window_class.hInstance, nullptr);
  if (!window) return 1;
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  return 0;
}

}  // namespace

// A session's end already wakes the game thread through its windows.
void quit_signal_install(void (*)()) {
  if (game_thread) return;
  game_thread_id = GetCurrentThreadId();
  game_thread = OpenThread(SYNCHRONIZE, FALSE, game_thread_id);
  std::signal(SIGINT, on_signal);
  std::signal(SIGTERM, on_signal);
  if (HANDLE watcher = CreateThread(nullptr, 0, watch_session, nullptr, 0, nullptr)) {
    CloseHandle(watcher);
  }
}

bool quit_signal_arrived() { return session_quit; }
