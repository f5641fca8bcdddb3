# How our own targets are built. Nothing here is set directory-wide, so
# third-party code (wxWidgets, JACK, GoogleTest) keeps the flags it comes
# with and its headers are not held to our warnings.
#
# dorve_build_options
#   Interface target that every library, program and test of ours links
#   PRIVATE:
#     target_link_libraries(<target> PRIVATE dorve_build_options)
#   It carries the warnings (-Werror when DORVE_WERROR is on), the sanitizers
#   (DORVE_SANITIZE: AddressSanitizer with UndefinedBehaviorSanitizer;
#   DORVE_TSAN: ThreadSanitizer), hidden symbols by default and the
#   floating-point rules: no fused multiply-adds, since results are compared
#   bit for bit across builds and against double-precision references, and
#   no errno from the math functions, which costs a branch per call. There is
#   no -ffast-math: finite-math-only would delete the NaN checks.
#
# dorve_shared_library(<target> VERSION_SCRIPT <file> [PLUGIN])
#   For a library that clients open at run time with dlopen, made with
#   add_library(<target> SHARED ...): file name "<target>.so" (no "lib"),
#   only the symbols the version script names are exported, and a missing
#   symbol fails the link instead of the load (except with clang's
#   sanitizers, whose runtime is linked into the program only: the library
#   leaves the runtime's symbols to it). PLUGIN adds -Bsymbolic: an
#   effect plug-in and the engine both export Initialize and LastError, and
#   the plug-in's own calls must reach its own functions whatever else the
#   process has loaded. The target links dorve_build_options itself.
#
# dorve_instruction_set_flags(<target>)
#   For every source of <target> named for an instruction set, the flags of
#   that set: Name.avx2.cpp -mavx2, Name.avx2fma.cpp -mavx2 -mfma,
#   Name.avx512.cpp -mavx512f -mavx512vl -mfma (AVX-512 F and VL). The code
#   of such a file must run only where the processor has the set.
#
# dorve_generated_version_script(<out_var> <name> <export_list>)
#   Makes the version script <name>.map in the current binary folder from
#   the template <name>.map.in, which includes <export_list> (the exports'
#   one list), so a library exports exactly the functions its clients bind.
#   Sets <out_var> to the script's path and adds the target
#   <name>_version_script that makes it.

include_guard(GLOBAL)

option(DORVE_WERROR "Treat warnings as errors" OFF)
option(DORVE_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(DORVE_TSAN "Build with ThreadSanitizer" OFF)

if(DORVE_SANITIZE AND DORVE_TSAN)
  message(FATAL_ERROR "DORVE_SANITIZE and DORVE_TSAN cannot be combined: build them apart")
endif()

add_library(dorve_build_options INTERFACE)
target_compile_options(dorve_build_options INTERFACE
  -Wall -Wextra -Wpedantic
  $<$<BOOL:${DORVE_WERROR}>:-Werror>
  -ffp-contract=off -fno-math-errno
  -fvisibility=hidden -fvisibility-inlines-hidden)

if(DORVE_SANITIZE)
  target_compile_options(dorve_build_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(dorve_build_options INTERFACE -fsanitize=address,undefined)
endif()
if(DORVE_TSAN)
  target_compile_options(dorve_build_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(dorve_build_options INTERFACE -fsanitize=thread)
endif()

function(dorve_shared_library target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "PLUGIN" "VERSION_SCRIPT" "")
  if(NOT arg_VERSION_SCRIPT)
    message(FATAL_ERROR "dorve_shared_library(${target}): VERSION_SCRIPT is required")
  endif()
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    SUFFIX ".so"
    LINK_DEPENDS ${arg_VERSION_SCRIPT})
  target_link_libraries(${target} PRIVATE dorve_build_options)
  target_link_options(${target} PRIVATE -Wl,--version-script=${arg_VERSION_SCRIPT})
  if(NOT (DORVE_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang"))
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
  if(arg_PLUGIN)
    target_link_options(${target} PRIVATE -Wl,-Bsymbolic)
  endif()
endfunction()

function(dorve_generated_version_script out_var name export_list)
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}.map)
  add_custom_command(OUTPUT ${script}
    COMMAND ${CMAKE_CXX_COMPILER} -E -P -x c++ -I${PROJECT_SOURCE_DIR}
      ${CMAKE_CURRENT_SOURCE_DIR}/${name}.map.in -o ${script}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}.map.in ${export_list}
    COMMENT "Listing the exports of ${name} for the linker"
    VERBATIM)
  add_custom_target(${name}_version_script DEPENDS ${script})
  set(${out_var} ${script} PARENT_SCOPE)
endfunction()

function(dorve_instruction_set_flags target)
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    if(source MATCHES "\\.avx512\\.cpp$")
      set(flags -mavx512f -mavx512vl -mfma)
    elseif(source MATCHES "\\.avx2fma\\.cpp$")
      set(flags -mavx2 -mfma)
    elseif(source MATCHES "\\.avx2\\.cpp$")
      set(flags -mavx2)
    else()
      continue()
    endif()
    set_property(SOURCE ${source} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS
      ${flags})
  endforeach()
endfunction()
