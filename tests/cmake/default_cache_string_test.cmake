# A build folder configured again and again as the source's default changes and its user sets
# and drops a value of their own.
#   cmake -DSOURCE_DIR=<repository> -DWORK_DIR=<scratch folder> -P default_cache_string_test.cmake
set(fixture ${SOURCE_DIR}/tests/cmake/fixtures/default_cache_string)

function(configure folder default)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${fixture} -B ${WORK_DIR}/${folder}
                          -DSKRANDEL_CMAKE_DIR=${SOURCE_DIR}/cmake "-DFIXTURE_DEFAULT=${default}"
                          ${ARGN}
                  RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "configuring ${folder} failed: ${errors}")
  endif()
endfunction()

function(expect folder value why)
  file(STRINGS ${WORK_DIR}/${folder}/CMakeCache.txt lines REGEX "^FIXTURE_LIST:")
  string(REGEX REPLACE "^FIXTURE_LIST:[A-Z]*=" "" cached "${lines}")
  if(NOT cached STREQUAL value)
    message(FATAL_ERROR "${why}: the cache holds '${cached}', not '${value}'")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
# (each step: folder, the source's default, what the user passes, the value expected)
configure(kept "a,b")
expect(kept "a,b" "a fresh folder")
configure(kept "a,b,c")
expect(kept "a,b,c" "a changed default")
configure(kept "a,b,c" -DFIXTURE_LIST=mine)
expect(kept "mine" "the user's value")
configure(kept "d")
expect(kept "mine" "the user's value after the default changed")
configure(kept "d" -UFIXTURE_LIST)
expect(kept "d" "the user's value dropped")
configure(fresh "d" -DFIXTURE_LIST=mine)
expect(fresh "mine" "the user's value in a fresh folder")
configure(earlier "d" -DFIXTURE_LIST=first,old)
expect(earlier "d" "a default from before the record")
file(REMOVE_RECURSE ${WORK_DIR})
