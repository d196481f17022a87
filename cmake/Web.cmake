# The browser build's libraries: the same targets cmake/Dependencies.cmake finds natively, made from
# the static libraries scripts/web.sh builds with emscripten into one prefix (GRENADIER_WEB_DEPS).
# Naming each file keeps emscripten's sysroot rules out of the search and the host's /usr/include
# off the compiler's path.
set(GRENADIER_WEB_DEPS "" CACHE PATH "prefix of the libraries built for the web (scripts/web.sh)")
if(NOT EXISTS "${GRENADIER_WEB_DEPS}/include/glm/glm.hpp")
  message(FATAL_ERROR "GRENADIER_WEB_DEPS does not hold the web libraries; build through scripts/web.sh")
endif()
if(NOT EXISTS "${GRENADIER_WEB_DEPS}/share/fonts/DejaVuSans-web.ttf")
  message(FATAL_ERROR "${GRENADIER_WEB_DEPS} holds no font for the page; run scripts/web.sh again")
endif()
set(WEB_INCLUDE "${GRENADIER_WEB_DEPS}/include")
set(WEB_LIB "${GRENADIER_WEB_DEPS}/lib")

function(grenadier_web_library target)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set(files)
  foreach(name ${ARGN})
    if(NOT EXISTS "${WEB_LIB}/lib${name}.a")
      message(FATAL_ERROR "${WEB_LIB}/lib${name}.a is missing; run scripts/web.sh again")
    endif()
    list(APPEND files "${WEB_LIB}/lib${name}.a")
  endforeach()
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${WEB_INCLUDE}"
    INTERFACE_LINK_LIBRARIES "${files}")
endfunction()

grenadier_web_library(PkgConfig::BULLET BulletDynamics BulletCollision LinearMath)
set_property(TARGET PkgConfig::BULLET APPEND PROPERTY INTERFACE_INCLUDE_DIRECTORIES "${WEB_INCLUDE}/bullet")
grenadier_web_library(SQLite::SQLite3 sqlite3)
grenadier_web_library(SDL2::SDL2 SDL2)
set_property(TARGET SDL2::SDL2 APPEND PROPERTY INTERFACE_INCLUDE_DIRECTORIES "${WEB_INCLUDE}/SDL2")
grenadier_web_library(recast Recast Detour DetourCrowd DetourTileCache)
set_property(TARGET recast APPEND PROPERTY INTERFACE_INCLUDE_DIRECTORIES "${WEB_INCLUDE}/recastnavigation")
grenadier_web_library(PkgConfig::STB stb)
foreach(target glm::glm nlohmann_json::nlohmann_json CLI11::CLI11 tweeny Threads::Threads)
  grenadier_web_library(${target})
endforeach()
set_property(TARGET PkgConfig::STB APPEND PROPERTY INTERFACE_INCLUDE_DIRECTORIES "${WEB_INCLUDE}/stb")
grenadier_web_library(fmt::fmt)
set_property(TARGET fmt::fmt PROPERTY INTERFACE_COMPILE_DEFINITIONS FMT_HEADER_ONLY)
add_library(OpenAL::OpenAL INTERFACE IMPORTED GLOBAL)
set_property(TARGET OpenAL::OpenAL PROPERTY INTERFACE_LINK_LIBRARIES -lopenal)

# emscripten's platform file does not say how to link a whole archive; its wasm-ld does it as lld.
set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)

# Errors are exceptions. g++ in ISO mode contracts no a*b+c into one rounding and clang would: off,
# so that both builds round the same way.
add_compile_options(-fexceptions -ffp-contract=off)
add_link_options(-fexceptions)
# Clang reads g++'s spelling of a few warnings (-Wshadow=local) as unknown; libc++ 13 has only the
# experimental coroutines, which clang 14 calls deprecated.
target_compile_options(grenadier_warnings INTERFACE -Wno-unknown-warning-option -Wno-deprecated-experimental-coroutine)
