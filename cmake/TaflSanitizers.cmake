if(TAFL_SANITIZE)
  set(_tafl_san -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  # Sanitized tests run the whole game headless many times over: -O1 keeps that quick while
  # the reports stay exact.
  add_compile_options(-O1)
  add_compile_options(${_tafl_san})
  add_link_options(${_tafl_san})
endif()
