# skrandel_default_cache_string(NAME DEFAULT HELP [EARLIER_DEFAULT...]): a cache string whose
# default may change. A build folder keeps a cached value for good, so the default it was given
# is recorded beside it (NAME_DEFAULT): a value still equal to that default follows the default
# as it changes; one the user set stays. EARLIER_DEFAULT: defaults given before the record was
# kept, which count as given.
function(skrandel_default_cache_string name default help)
  if(DEFINED CACHE{${name}_DEFAULT})
    set(given "$CACHE{${name}_DEFAULT}")
  else()
    set(given ${ARGN})
  endif()
  set(follow TRUE)
  if(DEFINED CACHE{${name}})
    set(follow FALSE)
    foreach(earlier IN LISTS given)
      if("$CACHE{${name}}" STREQUAL "${earlier}")
        set(follow TRUE)
      endif()
    endforeach()
  endif()
  if(follow)
    set(${name} "${default}" CACHE STRING "${help}" FORCE)
  endif()
  set(${name}_DEFAULT "${default}" CACHE INTERNAL "The default ${name} was last given")
endfunction()
