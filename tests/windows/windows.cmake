# What of the tests the Windows build leaves out, each with why. Everything else runs under
# wine (through CMAKE_CROSSCOMPILING_EMULATOR) as on Linux.
set(skrandel_windows_left_out
  # These fork copies of the game and wait on them, set file modes and owners, mount a full
  # disk, and set Linux file flags (hof_test_util.h): POSIX process and file calls that the
  # tests use to make their cases. The record file's own cases run on Windows in
  # system/; the whole hall of fame runs in game/, program/ and windows/.
  halloffame/hof_file_test.cpp
  halloffame/hof_merge_test.cpp
  screens/hof_screen_test.cpp
  halloffame/hof_sharing_test.cpp
  game/record_test.cpp
  # (and the replays folder's cases, which fork copies of the game the same way)
  replay/recording_test.cpp
  # Runs the tool through the POSIX shell and reads its status with the wait macros.
  sound/tune_tool_test.cpp
  # Starts the program with posix_spawn and reads its output through pipes.
  program/command_line/command_line_test.cpp
  # The installed Linux layout and the player's data folder beside it; the Windows zip keeps
  # everything beside the program.
  system/data_folder_test.cpp
)
list(TRANSFORM skrandel_windows_left_out PREPEND ${PROJECT_SOURCE_DIR}/tests/)

# Folders left out whole.
#  realwindow: an X11 client and xdotool drive the Linux program; the Windows program has its
#    own real-window test in windows/.
#  program/install: the installed Linux layout and its Debian package.
#  program/shared: two POSIX accounts through setpriv and the README's shell commands.
#  rooms, docs: read the sources only; the Linux workflow runs them.
set(skrandel_windows_left_out_dirs realwindow program/install program/shared rooms docs)

# mkdtemp and setenv for the tests' set-up, ahead of every test source.
set(skrandel_windows_test_options -include ${CMAKE_CURRENT_LIST_DIR}/posix_shims.h)

# wine's server and services outlive the programs: once the tests are done, they are ended.
set(skrandel_test_properties FIXTURES_REQUIRED wine_server)
add_test(NAME WineServer.Stop COMMAND sh -c "wineserver -k || true")
set_tests_properties(WineServer.Stop PROPERTIES FIXTURES_CLEANUP wine_server
  ENVIRONMENT "WINEPREFIX=${SKRANDEL_WINE_PREFIX}")
