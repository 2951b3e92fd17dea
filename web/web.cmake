# The browser page: the game's wasm, its resources preloaded into the virtual file system at
# "/resources", the writable folder on IndexedDB, and our own page around the canvas.
set_target_properties(spanwise PROPERTIES OUTPUT_NAME "spanwise" SUFFIX ".js")
target_compile_definitions(spanwise PRIVATE SPANWISE_WEB_RESOURCES="/resources")

# Each picture ships once: a file byte for byte equal to an earlier one (by path order) is left out
# of the page's data and listed in web-links.txt ("copy original" per line, both under
# /resources), from which the page links the copy to the original before the game starts.
file(GLOB_RECURSE _web_pictures LIST_DIRECTORIES false RELATIVE ${SPANWISE_RESOURCES} ${SPANWISE_RESOURCES}/*.png)
list(SORT _web_pictures)
set(_web_links "")
set(_web_excluded "")
set(_web_seen_hashes "")
set(_web_seen_files "")
foreach(_picture IN LISTS _web_pictures)
  if(_picture MATCHES "^(icons|showcase)/")
    continue()
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${SPANWISE_RESOURCES}/${_picture})
  file(SHA256 ${SPANWISE_RESOURCES}/${_picture} _hash)
  list(FIND _web_seen_hashes ${_hash} _at)
  if(_at EQUAL -1)
    list(APPEND _web_seen_hashes ${_hash})
    list(APPEND _web_seen_files ${_picture})
  else()
    list(GET _web_seen_files ${_at} _original)
    string(APPEND _web_links "/resources/${_picture} /resources/${_original}\n")
    list(APPEND _web_excluded "SHELL:--exclude-file ${SPANWISE_RESOURCES}/${_picture}")
  endif()
endforeach()
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/web-links.txt "${_web_links}")

target_link_options(spanwise PRIVATE
  "SHELL:--preload-file ${SPANWISE_RESOURCES}@/resources"
  "SHELL:--preload-file ${CMAKE_CURRENT_BINARY_DIR}/web-links.txt@/web-links.txt"
  "SHELL:--exclude-file ${SPANWISE_RESOURCES}/*.md"
  # The icons are the desktop's and the manifest's: the page serves them as files of its own.
  "SHELL:--exclude-file ${SPANWISE_RESOURCES}/icons"
  # The engine's showcase is a desktop sample, not part of the game.
  "SHELL:--exclude-file ${SPANWISE_RESOURCES}/showcase"
  ${_web_excluded}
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
