# The browser's programs, included from src/app on an emscripten build:
# - grenadier_web, the page's game: WebGL2 through SDL, OpenAL on Web Audio, the content and the
#   font (cut to the Latin blocks by scripts/web.sh) packed into grenadier.data, the data directory
#   on IndexedDB; put with the page's files into site/ of the build directory, which is what a server
#   serves.
# - grenadier (the command line) runs under node on the real file system, so that `sim` can be
#   compared with the native program's byte for byte.
set(WEB_SITE ${CMAKE_BINARY_DIR}/site)
set(WEB_PAGE ${CMAKE_SOURCE_DIR}/web)

add_executable(grenadier_web ${CMAKE_SOURCE_DIR}/src/app/WebMain.cpp ${CMAKE_SOURCE_DIR}/src/app/SameMath.cpp)
target_link_libraries(grenadier_web PRIVATE grenadier_app grenadier_warnings SDL2::SDL2)
set_target_properties(grenadier_web PROPERTIES OUTPUT_NAME grenadier SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${WEB_SITE})
target_link_options(grenadier_web PRIVATE
  -sENVIRONMENT=web -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=67108864 -sEXIT_RUNTIME=0 -lidbfs.js -lopenal
  "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','addRunDependency','removeRunDependency']"
  "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free']"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content"
  "SHELL:--preload-file ${GRENADIER_WEB_DEPS}/share/fonts/DejaVuSans-web.ttf@/fonts/DejaVuSans.ttf")
set_property(TARGET grenadier_web APPEND PROPERTY LINK_DEPENDS ${WEB_PAGE}/glue.js)
file(GLOB_RECURSE WEB_CONTENT CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/*)
set_property(TARGET grenadier_web APPEND PROPERTY LINK_DEPENDS ${WEB_CONTENT})
# The content is checked as a whole here, by the command line under node, before it is packed: the
# page then starts without checking every document again before its first frame.
find_program(GRENADIER_NODE NAMES node nodejs REQUIRED)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/content-checked.stamp
  COMMAND ${GRENADIER_NODE} --no-experimental-fetch $<TARGET_FILE:grenadier> check-content --content ${CMAKE_SOURCE_DIR}/content
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/content-checked.stamp
  DEPENDS grenadier ${WEB_CONTENT} VERBATIM)
add_custom_target(grenadier_web_content DEPENDS ${CMAKE_BINARY_DIR}/content-checked.stamp)
add_dependencies(grenadier_web grenadier_web_content)
target_link_options(grenadier_web PRIVATE "SHELL:--pre-js ${WEB_PAGE}/glue.js")
add_custom_command(TARGET grenadier_web POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${WEB_PAGE}/index.html ${WEB_SITE}/index.html)

target_link_options(grenadier PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=67108864 -sEXIT_RUNTIME=1 -lopenal)
