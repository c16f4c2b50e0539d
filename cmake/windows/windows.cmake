# The Windows build: SDL2 and GoogleTest built from source into the build tree, programs
# linked statically so that they need only SDL2.dll and the system's DLLs, and every
# program that the build or the tests run goes through wine.
if(NOT CMAKE_CROSSCOMPILING)
  message(FATAL_ERROR "The Windows build is cross-built on Debian: use the windows preset")
endif()

execute_process(
  COMMAND sh ${PROJECT_SOURCE_DIR}/scripts/build-windows-deps ${SKRANDEL_WINDOWS_DEPS}
          ${CMAKE_TOOLCHAIN_FILE}
  RESULT_VARIABLE deps_status)
if(NOT deps_status EQUAL 0)
  message(FATAL_ERROR "SDL2 and GoogleTest for Windows could not be built")
endif()
list(APPEND CMAKE_PREFIX_PATH ${SKRANDEL_WINDOWS_DEPS})

add_link_options(-static)
# Paths and text in the system's calls are UTF-8 (the manifest asks for that code page).
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX)

set(SKRANDEL_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine)
string(REPLACE "/" "\\" SKRANDEL_WINDOWS_DEPS_BIN ${SKRANDEL_WINDOWS_DEPS}/bin)
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${CMAKE_BINARY_DIR}/wine-run
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE @ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
