# The game for the browser: tafl.js, tafl.wasm, tafl.worker.js and tafl.data (the assets and
# fonts, preloaded into the in-memory file system at the paths the game looks in).
add_executable(tafl web_main.cpp web_probe.cpp quick_match.cpp)
tafl_warnings(tafl)
target_link_libraries(tafl PRIVATE tafl_game engine engine_platform_web)
set(font_dir /usr/share/fonts/truetype/dejavu)
target_link_options(tafl PRIVATE
  -sPTHREAD_POOL_SIZE=4
  -sINITIAL_MEMORY=256MB
  -sALLOW_MEMORY_GROWTH=1
  -sMAXIMUM_MEMORY=1GB
  -sDEFAULT_PTHREAD_STACK_SIZE=4MB
  -sEXIT_RUNTIME=0
  -sENVIRONMENT=web,worker
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  -sEXPORTED_RUNTIME_METHODS=FS,addRunDependency,removeRunDependency,ccall,UTF8ToString
  # What SDL's audio calls in JavaScript (a file: the names start with $).
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_CURRENT_SOURCE_DIR}/web_js_functions.json
  -lidbfs.js
  "SHELL:--pre-js ${CMAKE_CURRENT_SOURCE_DIR}/web_start.js"
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${font_dir}/DejaVuSans.ttf@${font_dir}/DejaVuSans.ttf"
  "SHELL:--preload-file ${font_dir}/DejaVuSerif-Bold.ttf@${font_dir}/DejaVuSerif-Bold.ttf")
set_property(TARGET tafl APPEND PROPERTY LINK_DEPENDS
             ${CMAKE_CURRENT_SOURCE_DIR}/web_start.js
             ${PROJECT_SOURCE_DIR}/engine/platform/web/web_platform.js)
