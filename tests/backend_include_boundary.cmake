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

foreach(backend fltk headless)
  string(TOUPPER "${backend}" includes)
  expect_compile("${${includes}}" "backend_api.h" "the include folders of the ${backend} backend")
  expect_unreachable("${${includes}}" "${internal}" "the include folders of the ${backend} backend")
endforeach()
