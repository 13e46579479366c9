# Test: the editor's include folders reach the layer's interface and nothing
# behind it. With exactly the folders lexivane_editor compiles with, a file
# that includes windows_api.h must compile, and files that include a core
# header (backend_api.h, layer_backend.h) must fail for want of it.
#   cmake -DCXX=... -DINCLUDES=dir|dir|... -DWORK=dir -P editor_include_boundary.cmake

string(REPLACE "|" ";" dirs "${INCLUDES}")
set(flags -std=c++20 -fsyntax-only)
foreach(dir IN LISTS dirs)
  list(APPEND flags "-I${dir}")
endforeach()
file(MAKE_DIRECTORY "${WORK}")

# Compiles a one-line file that includes `header`; sets `result` to the
# compiler's exit code and `errors` to what it printed.
function(compile_include header result errors)
  string(MAKE_C_IDENTIFIER "${header}" stem)
  set(source "${WORK}/include_${stem}.cpp")
  file(WRITE "${source}" "#include \"${header}\"\n")
  execute_process(COMMAND "${CXX}" ${flags} "${source}" RESULT_VARIABLE code ERROR_VARIABLE err OUTPUT_QUIET)
  set(${result} "${code}" PARENT_SCOPE)
  set(${errors} "${err}" PARENT_SCOPE)
endfunction()

compile_include("windows_api.h" code err)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "windows_api.h does not compile with the editor's include folders:\n${err}")
endif()

foreach(header backend_api.h layer_backend.h)
  compile_include("${header}" code err)
  if(code EQUAL 0)
    message(FATAL_ERROR "the editor's include folders reach the core header ${header}")
  endif()
  if(NOT err MATCHES "${header}")
    message(FATAL_ERROR "${header} failed for another reason than its folder:\n${err}")
  endif()
  message(STATUS "${header}: not reachable, as it should be")
endforeach()
