# Test: engtool's include folders reach engfile's public headers and none of
# the headers engfile keeps for its own files. With exactly the folders
# engtool_core compiles with, a file that includes eng_file.h must compile,
# and files that include an internal header must fail for want of it.
#   cmake -DCXX=... -DINCLUDES=dir|dir|... -DWORK=dir -P engfile_include_boundary.cmake

include(${CMAKE_CURRENT_LIST_DIR}/../include_check.cmake)

foreach(header eng_file.h eng_layout.h)
  compile_include("${INCLUDES}" "${header}" code err)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "${header} does not compile with engtool's include folders:\n${err}")
  endif()
endforeach()

foreach(header save_steps.h waiting_open.h save_folder.h ownership.h)
  compile_include("${INCLUDES}" "${header}" code err)
  if(code EQUAL 0)
    message(FATAL_ERROR "engtool's include folders reach engfile's internal header ${header}")
  endif()
  if(NOT err MATCHES "${header}")
    message(FATAL_ERROR "${header} failed for another reason than its folder:\n${err}")
  endif()
  message(STATUS "${header}: not reachable, as it should be")
endforeach()
