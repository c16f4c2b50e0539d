# 64-bit Windows from Debian's mingw-w64 cross compilers. The posix-threads flavour is the
# one whose C++ library has std::mutex and std::thread.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(mingw_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triple}-windres)
set(CMAKE_STRIP ${mingw_triple}-strip)

# Where scripts/build-windows-deps puts SDL2 and GoogleTest; the checks that CMake compiles
# on its own see the same folder.
if(NOT SKRANDEL_WINDOWS_DEPS)
  set(SKRANDEL_WINDOWS_DEPS ${CMAKE_BINARY_DIR}/deps)
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SKRANDEL_WINDOWS_DEPS)
set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triple} ${SKRANDEL_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
