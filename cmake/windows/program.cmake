# skrandel.exe: a window program (no console) with the game's icon, its version and a manifest.
set(SKRANDEL_ICO ${CMAKE_BINARY_DIR}/skrandel.ico)
set(SKRANDEL_MANIFEST ${CMAKE_BINARY_DIR}/skrandel.manifest)
set(skrandel_rc ${CMAKE_BINARY_DIR}/skrandel.rc)
configure_file(${PROJECT_SOURCE_DIR}/data/windows/skrandel.manifest ${SKRANDEL_MANIFEST} @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/data/windows/skrandel.rc.in ${skrandel_rc} @ONLY)
add_custom_command(OUTPUT ${SKRANDEL_ICO}
  COMMAND skrandel-icon ${PROJECT_SOURCE_DIR}/data/icons.pcx ${SKRANDEL_ICO}
  DEPENDS skrandel-icon ${PROJECT_SOURCE_DIR}/data/icons.pcx)
add_custom_target(skrandel_ico DEPENDS ${SKRANDEL_ICO})
target_sources(skrandel PRIVATE ${skrandel_rc})
set_source_files_properties(${skrandel_rc} TARGET_DIRECTORY skrandel
  PROPERTIES OBJECT_DEPENDS "${SKRANDEL_ICO};${SKRANDEL_MANIFEST}")
add_dependencies(skrandel skrandel_ico)
set_target_properties(skrandel PROPERTIES WIN32_EXECUTABLE ON)

# SDL2.dll beside the game, so that it runs from the build tree as it does unzipped.
file(COPY ${SKRANDEL_WINDOWS_DEPS}/bin/SDL2.dll DESTINATION ${CMAKE_BINARY_DIR})
