# The browser build (emcmake): libraries from TAFL_WEB_PREFIX (scripts/web builds them there),
# the header-only host libraries from their own folders, threads everywhere, and the few
# pieces of C++20 that emscripten's libc++ lacks.
set(TAFL_WEB_PREFIX "" CACHE PATH "Where scripts/web installed the browser's C libraries")
if(NOT IS_DIRECTORY "${TAFL_WEB_PREFIX}/include")
  message(FATAL_ERROR "TAFL_WEB_PREFIX must name the libraries scripts/web built "
                      "(build/web-deps/prefix); got '${TAFL_WEB_PREFIX}'")
endif()

# Every object shares memory between threads; the search runs on a worker as on the desktop.
# Tail calls are for the routines' hand-overs alone: this clang turns an ordinary call that
# passes a struct by value into a tail call whose argument copy lies in the frame it gives up,
# so the callee's own locals overwrite it (a label's colour lost its red and green).
add_compile_options(-pthread -fexceptions -msimd128 -mtail-call -fno-optimize-sibling-calls
                    -Wno-deprecated-experimental-coroutine)
add_link_options(-pthread -fexceptions)
include_directories(BEFORE SYSTEM "${PROJECT_SOURCE_DIR}/cmake/web_compat")

foreach(lib nlohmann_json::nlohmann_json CLI11::CLI11)
  add_library(${lib} INTERFACE IMPORTED)
  set_target_properties(${lib} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES
                                          "${TAFL_WEB_PREFIX}/host-include")
endforeach()
include_directories(SYSTEM "${TAFL_WEB_PREFIX}/host-include")
set(ZLIB_ROOT "${TAFL_WEB_PREFIX}")
list(APPEND CMAKE_PREFIX_PATH "${TAFL_WEB_PREFIX}")
find_package(Threads REQUIRED)

# The static SDL libraries under the names the native packages give them. SDL's own headers
# go before emscripten's SDL 1 headers, which emcc puts on every system include path.
find_package(SDL2 REQUIRED CONFIG)
find_package(SDL2_ttf REQUIRED CONFIG)
foreach(lib SDL2 SDL2_ttf)
  if(NOT TARGET ${lib}::${lib})
    add_library(${lib}::${lib} INTERFACE IMPORTED GLOBAL)
    target_link_libraries(${lib}::${lib} INTERFACE ${lib}::${lib}-static)
  endif()
endforeach()
include_directories(BEFORE "${TAFL_WEB_PREFIX}/include/SDL2")
