# What the include-boundary checks share: compiling a one-line file that
# includes a header with a given set of include folders. The including script
# sets CXX (the compiler) and WORK (a folder for the one-line files).
#   include(${CMAKE_CURRENT_LIST_DIR}/include_check.cmake)

file(MAKE_DIRECTORY "${WORK}")

# Compiles a one-line file that includes `header` with the folders of
# `includes` (a |-separated list); sets `result` to the compiler's exit code
# and `errors` to what it printed.
function(compile_include includes header result errors)
  string(REPLACE "|" ";" dirs "${includes}")
  set(flags -std=c++20 -fsyntax-only)
  foreach(dir IN LISTS dirs)
    list(APPEND flags "-I${dir}")
  endforeach()
  string(MAKE_C_IDENTIFIER "${header}" stem)
  set(source "${WORK}/include_${stem}.cpp")
  file(WRITE "${source}" "#include \"${header}\"\n")
  execute_process(COMMAND "${CXX}" ${flags} "${source}" RESULT_VARIABLE code ERROR_VARIABLE err OUTPUT_QUIET)
  set(${result} "${code}" PARENT_SCOPE)
  set(${errors} "${err}" PARENT_SCOPE)
endfunction()
