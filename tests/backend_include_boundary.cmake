# Test: the backends reach the core through its public headers only. With
# exactly the include folders of winlayer_fltk (FLTK) and of
# winlayer_headless (HEADLESS), backend_api.h must compile, and every header
# in winlayer/core/internal/, which only the core's own files share, must fail
# for want of its folder.
#   cmake -DCXX=... -DSOURCE=dir -DFLTK=dir|dir|... -DHEADLESS=dir|dir|... -DWORK=dir
#         -P backend_include_boundary.cmake

include(${CMAKE_CURRENT_LIST_DIR}/include_check.cmake)

file(GLOB internal RELATIVE "${SOURCE}/winlayer/core/internal" "${SOURCE}/winlayer/core/internal/*.h")
if(NOT internal)
  message(FATAL_ERROR "winlayer/core/internal holds no header")
endif()

function(check_backend backend includes)
  compile_include("${includes}" "backend_api.h" code err)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "backend_api.h does not compile with the include folders of the ${backend} backend:\n${err}")
  endif()
  foreach(header IN LISTS internal)
    compile_include("${includes}" "${header}" code err)
    if(code EQUAL 0)
      message(FATAL_ERROR "the ${backend} backend reaches the core's internal header ${header}")
    endif()
    if(NOT err MATCHES "${header}")
      message(FATAL_ERROR "${header} failed for another reason than its folder:\n${err}")
    endif()
  endforeach()
  message(STATUS "${backend}: backend_api.h compiles; ${internal} not reachable, as it should be")
endfunction()

check_backend(fltk "${FLTK}")
check_backend(headless "${HEADLESS}")
