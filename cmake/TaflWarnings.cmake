# Our own targets build with warnings as errors; third-party headers come in as SYSTEM.
function(tafl_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wshadow -Wnon-virtual-dtor)
  # GCC 12 at -O3 reports overlaps and overflows inside libstdc++'s own string code that
  # cannot happen (GCC bugs 105329, 105651); keep them as warnings there.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-error=restrict -Wno-error=stringop-overflow
                                             -Wno-error=array-bounds)
  endif()
endfunction()
