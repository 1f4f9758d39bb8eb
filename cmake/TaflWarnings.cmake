# Our own targets build with warnings as errors; third-party headers come in as SYSTEM.
function(tafl_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wshadow -Wnon-virtual-dtor)
endfunction()
