# Test: the editor's include folders reach the layer's interface and nothing
# behind it. With exactly the folders lexivane_editor compiles with, a file
# that includes windows_api.h must compile, and files that include a core
# header (backend_api.h, layer_backend.h) must fail for want of it.
#   cmake -DCXX=... -DINCLUDES=dir|dir|... -DWORK=dir -P editor_include_boundary.cmake

include(${CMAKE_CURRENT_LIST_DIR}/include_check.cmake)

expect_compile("${INCLUDES}" "windows_api.h" "the editor's include folders")
expect_unreachable("${INCLUDES}" "backend_api.h;layer_backend.h" "the editor's include folders")
