# What a library lets its users include.
#
# Every header is included by its path from the source root
# ("platform/DynamicLibrary.h"), so the root cannot be a library's exported
# include folder: it would put every header of every library, the engine's
# internals too, on the path of whoever links it. Instead each library
# names its public headers; they are linked, under those same paths, into
# a folder of the build tree of its own, and that folder is all it exports.
# A library's own sources include its headers by their plain names, found
# beside them.
#
#   dorve_public_headers(<target> <pattern>...)
#
# Patterns are file names or globs relative to the calling folder; a glob
# matches in its own folder only, not in the sub-folders below it, which
# hold other libraries. An INTERFACE library exports the same way.
function(dorve_public_headers target)
  set(staged ${PROJECT_BINARY_DIR}/include/${target})
  file(REMOVE_RECURSE ${staged})
  foreach(pattern IN LISTS ARGN)
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${pattern})
    if(NOT headers)
      message(FATAL_ERROR "dorve_public_headers(${target}): no header matches ${pattern}")
    endif()
    foreach(header IN LISTS headers)
      file(RELATIVE_PATH path ${PROJECT_SOURCE_DIR} ${header})
      get_filename_component(folder ${staged}/${path} DIRECTORY)
      file(MAKE_DIRECTORY ${folder})
      file(CREATE_LINK ${header} ${staged}/${path} SYMBOLIC)
    endforeach()
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${staged})
  else()
    target_include_directories(${target} PUBLIC ${staged})
  endif()
endfunction()
