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

# Each header of the list `headers` must compile with `includes`; `who` names
# the include folders in the failure ("the editor's include folders").
function(expect_compile includes headers who)
  foreach(header IN LISTS headers)
    compile_include("${includes}" "${header}" code err)
    if(NOT code EQUAL 0)
      message(FATAL_ERROR "${header} does not compile with ${who}:\n${err}")
    endif()
  endforeach()
endfunction()

# Each header of the list `headers` must fail to compile with `includes`, and
# fail for want of the header itself, not for another reason.
function(expect_unreachable includes headers who)
  foreach(header IN LISTS headers)
    compile_include("${includes}" "${header}" code err)
    if(code EQUAL 0)
      message(FATAL_ERROR "${who} reach ${header}, which they should not")
    endif()
    if(NOT err MATCHES "${header}")
      message(FATAL_ERROR "${header} failed for another reason than its folder:\n${err}")
    endif()
  endforeach()
  message(STATUS "${who}: ${headers} not reachable, as it should be")
endfunction()
