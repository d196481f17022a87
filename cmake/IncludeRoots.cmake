# Layering as a fact of the build. The sources share src/, but no target sees src/ itself: each gets an
# include root in the build tree holding links to only what it may include, so an include across the
# layers is a build error rather than a broken convention.
#
#   include/engine    the whole engine (src/platform): the engine itself, the program and the tests
#   include/platform  the engine's public headers: every header of src/platform except those that
#                     reach a backend library (Bullet, Recast/Detour, GL, SDL, OpenAL, SQLite, stb,
#                     tweeny), directly or through another such header
#   include/game      the game's folders
#   include/app       the program's folder
#
# So the engine cannot include a game header (its root has none), and the game cannot include a
# backend header (its roots hold none, and the backends' own include paths stay private to the engine).

set(GRENADIER_INCLUDE_ROOT ${CMAKE_BINARY_DIR}/include)
set(GRENADIER_BACKEND_INCLUDE_REGEX
    "^[ \t]*#[ \t]*include[ \t]*<(bt[A-Z]|BulletCollision/|BulletDynamics/|LinearMath/|Detour|Recast|GL/|GLES|SDL|AL/|sqlite3|stb_|tweeny/)")

function(grenadier_link_once original link)
  if(NOT IS_SYMLINK ${link})
    get_filename_component(dir ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    file(CREATE_LINK ${original} ${link} SYMBOLIC)
  endif()
endfunction()

# The headers of src/platform (paths relative to src/) that reach a backend, found by reading them:
# first those that include a backend header, then, until nothing changes, those that include one found.
function(grenadier_private_headers out)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/src/platform/*.h)
  set(private)
  foreach(h ${headers})
    file(STRINGS ${CMAKE_SOURCE_DIR}/src/${h} hits REGEX "${GRENADIER_BACKEND_INCLUDE_REGEX}")
    if(hits)
      list(APPEND private ${h})
    endif()
  endforeach()
  set(grown TRUE)
  while(grown)
    set(grown FALSE)
    foreach(h ${headers})
      if(h IN_LIST private)
        continue()
      endif()
      file(STRINGS ${CMAKE_SOURCE_DIR}/src/${h} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"platform/")
      foreach(line ${lines})
        string(REGEX REPLACE ".*\"(platform/[^\"]+)\".*" "\\1" included "${line}")
        if(included IN_LIST private)
          list(APPEND private ${h})
          set(grown TRUE)
          break()
        endif()
      endforeach()
    endforeach()
  endwhile()
  set(${out} ${private} PARENT_SCOPE)
  set(GRENADIER_PLATFORM_HEADERS ${headers} PARENT_SCOPE)
endfunction()

function(grenadier_make_include_roots game_dirs)
  set(root ${GRENADIER_INCLUDE_ROOT})
  grenadier_link_once(${CMAKE_SOURCE_DIR}/src/platform ${root}/engine/platform)
  grenadier_link_once(${CMAKE_SOURCE_DIR}/src/app ${root}/app/app)
  foreach(dir ${game_dirs})
    grenadier_link_once(${CMAKE_SOURCE_DIR}/src/${dir} ${root}/game/${dir})
  endforeach()

  grenadier_private_headers(private)
  set(public ${GRENADIER_PLATFORM_HEADERS})
  if(private)
    list(REMOVE_ITEM public ${private})
  endif()
  # A header that became private, or went away, leaves the public root.
  file(GLOB_RECURSE linked LIST_DIRECTORIES false RELATIVE ${root}/platform ${root}/platform/*)
  foreach(h ${linked})
    if(NOT h IN_LIST public)
      file(REMOVE ${root}/platform/${h})
    endif()
  endforeach()
  foreach(h ${public})
    grenadier_link_once(${CMAKE_SOURCE_DIR}/src/${h} ${root}/platform/${h})
  endforeach()
  string(REPLACE ";" ", " shown "${private}")
  message(STATUS "Engine headers private to the engine (they reach a backend): ${shown}")
endfunction()
