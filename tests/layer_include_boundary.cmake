# Test: the layer's file functions and dialog templates keep their internal/
# headers to themselves. With exactly the include folders of a library that
# uses winlayer_files (FILES_USER) or winlayer_template (TEMPLATE_USER), every
# header in winlayer/files/ or winlayer/template/ must compile, and every
# header in their internal/ folders must fail for want of its folder.
#   cmake -DCXX=... -DSOURCE=dir -DFILES_USER=dir|dir|... -DTEMPLATE_USER=dir|dir|... -DWORK=dir
#         -P layer_include_boundary.cmake

include(${CMAKE_CURRENT_LIST_DIR}/include_check.cmake)

# The headers of winlayer/<library>, its public ones beside its internal/ ones.
function(check_library library includes)
  set(folder "${SOURCE}/winlayer/${library}")
  file(GLOB public RELATIVE "${folder}" "${folder}/*.h")
  file(GLOB internal RELATIVE "${folder}/internal" "${folder}/internal/*.h")
  if(NOT public OR NOT internal)
    message(FATAL_ERROR "winlayer/${library} has no public header or no internal/ header")
  endif()
  expect_compile("${includes}" "${public}" "the include folders of a user of winlayer/${library}")
  expect_unreachable("${includes}" "${internal}" "the include folders of a user of winlayer/${library}")
endfunction()

check_library(files "${FILES_USER}")
check_library(template "${TEMPLATE_USER}")
