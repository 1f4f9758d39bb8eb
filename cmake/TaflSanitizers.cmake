# TAFL_SANITIZE: OFF, ON (AddressSanitizer + UndefinedBehaviorSanitizer) or thread
# (ThreadSanitizer; only the tests labelled "threads" are meant to be built and run with it).
if(TAFL_SANITIZE STREQUAL "thread")
  set(_tafl_san -fsanitize=thread -fno-omit-frame-pointer)
  set(TAFL_TSAN ON)
  # ThreadSanitizer cannot follow a lone fence (gcc refuses them). Asio's fences around a handler
  # are redundant here: its queue hands the handler over under a mutex, which TSan does follow.
  add_compile_definitions(ASIO_DISABLE_FENCED_BLOCK)
elseif(TAFL_SANITIZE)
  set(_tafl_san -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  set(TAFL_TSAN OFF)
endif()
if(TAFL_SANITIZE)
  # Sanitized tests run the whole game headless many times over: -O1 keeps that quick while
  # the reports stay exact.
  add_compile_options(-O1)
  # Line tables are all a report needs, and they compile a fifth faster than full debug info
  # (a third on the Asio-heavy files).
  add_compile_options(-g1)
  add_compile_options(${_tafl_san})
  add_link_options(${_tafl_san})
endif()

# A program's own command-line and glue code, and the tests' own code: in a sanitized build,
# -O1 buys their short runs nothing, and costs a third more to compile (CLI11's and
# GoogleTest's headers above all). The code under test keeps -O1.
function(tafl_sanitized_glue target)
  if(TAFL_SANITIZE)
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()
