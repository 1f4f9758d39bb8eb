# The libFuzzer build: clang only, our libraries instrumented for coverage and sanitized, the
# targets linked with libFuzzer's main. Kept apart from the gcc builds (build/fuzz).
if(TAFL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TAFL_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  if(TAFL_SANITIZE)
    message(FATAL_ERROR "TAFL_FUZZ brings its own sanitizers; leave TAFL_SANITIZE off")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer -O1 -g)
  add_link_options(-fsanitize=address,undefined)
endif()
