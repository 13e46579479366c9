# Writes OUTPUT, a C++ source that holds the resource script RC_FILE and its
# header HEADER_FILE as byte arrays, for LoadEmbeddedDialogTemplate.
#   cmake -DRC_FILE=... -DHEADER_FILE=... -DOUTPUT=... -P embed_template.cmake
# OUTPUT is rewritten only when its content changes.

foreach(arg RC_FILE HEADER_FILE OUTPUT)
  if(NOT DEFINED ${arg})
    message(FATAL_ERROR "embed_template.cmake: -D${arg}=... is missing")
  endif()
endforeach()

# Sets <var> to the bytes of <path> as a C initializer list of hex numbers,
# sixteen to a line, followed by a terminating zero, and <var>_SIZE to the
# number of bytes without that zero.
function(bytes_of path var)
  file(READ "${path}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "(................................)" "\\1\n" hex "${hex}")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
  string(REPLACE "\n" "\n    " hex "${hex}")
  set(${var} "    ${hex}0x00" PARENT_SCOPE)
  set(${var}_SIZE ${size} PARENT_SCOPE)
endfunction()

bytes_of("${RC_FILE}" script)
bytes_of("${HEADER_FILE}" header)
get_filename_component(rc_name "${RC_FILE}" NAME)
get_filename_component(header_name "${HEADER_FILE}" NAME)

set(text "// Generated from ${rc_name} and ${header_name} by embed_template.cmake; do not edit.
#include \"embedded_template.h\"

namespace layer {

// ${rc_name}
const unsigned char EmbeddedScript[] = {
${script}};
const size_t EmbeddedScriptSize = ${script_SIZE};

// ${header_name}, under the name the script's #include uses
const char EmbeddedHeaderName[] = \"${header_name}\";
const unsigned char EmbeddedHeader[] = {
${header}};
const size_t EmbeddedHeaderSize = ${header_SIZE};

} // namespace layer
")

if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${text}")
