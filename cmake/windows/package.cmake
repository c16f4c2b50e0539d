# The player's zip: skrandel.exe, SDL2.dll, the two pictures, a README.txt and the licences,
# side by side at the top of the zip, so that unpacking it anywhere gives a folder that runs.
install(TARGETS skrandel RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/data/arrows.pcx ${PROJECT_SOURCE_DIR}/data/icons.pcx
              ${SKRANDEL_WINDOWS_DEPS}/bin/SDL2.dll
        DESTINATION .)
# The player reads it in Notepad and the like: Windows line endings, whatever the checkout has.
set(windows_readme ${PROJECT_SOURCE_DIR}/data/windows/README.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${windows_readme})
file(READ ${windows_readme} readme_text)
string(REPLACE "\r\n" "\n" readme_text "${readme_text}")
string(REPLACE "\n" "\r\n" readme_text "${readme_text}")
file(WRITE ${CMAKE_BINARY_DIR}/README.txt "${readme_text}")
install(FILES ${CMAKE_BINARY_DIR}/README.txt DESTINATION .)
install(FILES ${SKRANDEL_WINDOWS_DEPS}/share/licenses/SDL2-LICENSE.txt DESTINATION licenses)
install(FILES ${PROJECT_SOURCE_DIR}/src/kit/fonts/COPYRIGHT.fonts
        DESTINATION licenses RENAME fonts-COPYRIGHT.txt)
# The C runtime and the threads library are linked into the program.
install(FILES /usr/share/doc/mingw-w64-x86-64-dev/copyright
        DESTINATION licenses RENAME mingw-w64-runtime-COPYRIGHT.txt)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME skrandel-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
