# What of the tests the Windows build leaves out, each with why. Everything else runs under
# wine (through CMAKE_CROSSCOMPILING_EMULATOR) exactly as on Linux.
set(skrandel_windows_left_out
  # Each case forks copies of the game and waits on them, and sets file modes, owners and
  # resource limits: POSIX process and file calls with no Windows counterpart in the tests.
  halloffame/hof_file_test.cpp
  halloffame/hof_sharing_test.cpp
  halloffame/hof_screen_test.cpp
  # Runs the tool through the POSIX shell and reads its status with the wait macros.
  sound/tune_tool_test.cpp
)
list(TRANSFORM skrandel_windows_left_out PREPEND ${PROJECT_SOURCE_DIR}/tests/)

# Folders left out whole. realwindow: an X11 client and xdotool drive a native Linux program;
# the Windows program has its own real-window test in windows/.
set(skrandel_windows_left_out_dirs realwindow)

# mkdtemp and setenv for the tests' set-up, ahead of every test source.
set(skrandel_windows_test_options -include ${CMAKE_CURRENT_LIST_DIR}/posix_shims.h)
