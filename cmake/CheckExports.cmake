# Test script: the functions a shared library exports are exactly the
# global names of its version script, and there are COUNT of them.
#   cmake -DNM=<nm> -DLIBRARY=<file.so> -DVERSION_SCRIPT=<map> -DCOUNT=<n> -P CheckExports.cmake

execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE table RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${table}")
set(exported)
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^.* " "" name "${line}")
  list(APPEND exported ${name})
endforeach()
list(SORT exported)

file(READ ${VERSION_SCRIPT} script)
if(NOT script MATCHES "global:([^:]*)local:")
  message(FATAL_ERROR "${VERSION_SCRIPT} has no global names")
endif()
string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*" listed "${CMAKE_MATCH_1}")
list(SORT listed)

list(LENGTH listed listedCount)
if(NOT listedCount EQUAL COUNT)
  message(FATAL_ERROR "the version script lists ${listedCount} names, not ${COUNT}")
endif()
if(NOT exported STREQUAL listed)
  message(FATAL_ERROR "exported: ${exported}\nlisted:   ${listed}")
endif()
message(STATUS "${listedCount} exports: ${exported}")
