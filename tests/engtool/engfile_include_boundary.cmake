# Test: engtool's include folders reach engfile's public headers and none of
# the headers engfile keeps for its own files. With exactly the folders
# engtool_core compiles with, a file that includes eng_file.h must compile,
# and files that include an internal header must fail for want of it.
#   cmake -DCXX=... -DINCLUDES=dir|dir|... -DWORK=dir -P engfile_include_boundary.cmake

include(${CMAKE_CURRENT_LIST_DIR}/../include_check.cmake)

expect_compile("${INCLUDES}" "eng_file.h;eng_layout.h" "engtool's include folders")
expect_unreachable("${INCLUDES}" "save_steps.h;waiting_open.h;save_folder.h;ownership.h" "engtool's include folders")
