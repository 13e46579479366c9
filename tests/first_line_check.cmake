# Test: every .cpp of the programs and their libraries opens with a `//`
# comment line that says what the file holds. The tests, fuzz targets and
# benchmarks are not held to it.
#   cmake -DSOURCE=dir -P first_line_check.cmake

set(folders table engfile editor engtool winlayer resources)
set(missing "")
set(checked 0)
foreach(folder IN LISTS folders)
  file(GLOB_RECURSE sources RELATIVE "${SOURCE}" "${SOURCE}/${folder}/*.cpp")
  foreach(source IN LISTS sources)
    file(READ "${SOURCE}/${source}" start LIMIT 8)
    if(NOT start MATCHES "^// ")
      list(APPEND missing "${source}")
    endif()
    math(EXPR checked "${checked} + 1")
  endforeach()
endforeach()
if(checked EQUAL 0)
  message(FATAL_ERROR "no source file found under ${SOURCE}")
endif()
if(missing)
  list(JOIN missing "\n  " shown)
  message(FATAL_ERROR "these files do not open with a // line saying what they hold:\n  ${shown}")
endif()
