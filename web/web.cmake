# The browser page: the game's wasm, its resources preloaded into the virtual file system at
# "/resources", the writable folder on IndexedDB, and our own page around the canvas.
set_target_properties(spanwise PROPERTIES OUTPUT_NAME "spanwise" SUFFIX ".js")
target_compile_definitions(spanwise PRIVATE SPANWISE_WEB_RESOURCES="/resources")
target_link_options(spanwise PRIVATE
  "SHELL:--preload-file ${SPANWISE_RESOURCES}@/resources"
  "SHELL:--exclude-file ${SPANWISE_RESOURCES}/*.md"
  # The icons are the desktop's and the manifest's: the page serves them as files of its own.
  "SHELL:--exclude-file ${SPANWISE_RESOURCES}/icons"
  -sPTHREAD_POOL_SIZE=4
  -sINITIAL_MEMORY=268435456
  -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=1
  -sEXIT_RUNTIME=0
  # What emscripten adds for its own SDL2 (ours is built from Debian's source package); a response
  # file because CMake would double the "$" of these JS library names on the command line.
  "@${SPANWISE_ROOT}/web/sdl2-link.rsp"
  -sEXPORTED_RUNTIME_METHODS=ccall,cwrap,UTF8ToString
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  -lidbfs.js)
add_custom_command(TARGET spanwise POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${SPANWISE_ROOT}/web/index.html $<TARGET_FILE_DIR:spanwise>/index.html)
# The page has an entry of its own (no command line; storage is read before the game starts).
set_property(TARGET spanwise PROPERTY SOURCES ${SPANWISE_ROOT}/src/WebMain.cpp)
