# Test: the editor's include folders reach the layer's interface and nothing
# behind it. With exactly the folders lexivane_editor compiles with, a file
# that includes windows_api.h must compile, and files that include a core
# header (backend_api.h, layer_backend.h) must fail for want of it.
#   cmake -DCXX=... -DINCLUDES=dir|dir|... -DWORK=dir -P editor_include_boundary.cmake

include(${CMAKE_CURRENT_LIST_DIR}/include_check.cmake)

compile_include("${INCLUDES}" "windows_api.h" code err)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "windows_api.h does not compile with the editor's include folders:\n${err}")
endif()

foreach(header backend_api.h layer_backend.h)
  compile_include("${INCLUDES}" "${header}" code err)
  if(code EQUAL 0)
    message(FATAL_ERROR "the editor's include folders reach the core header ${header}")
  endif()
  if(NOT err MATCHES "${header}")
    message(FATAL_ERROR "${header} failed for another reason than its folder:\n${err}")
  endif()
  message(STATUS "${header}: not reachable, as it should be")
endforeach()
