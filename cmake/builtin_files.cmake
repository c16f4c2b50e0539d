# Writes a C++ source holding files' bytes, for a program that carries its data inside itself:
#   cmake -DOUTPUT=file.cpp -DFILES="name=path|..." -P builtin_files.cmake
# (a bar between the files: a semicolon would split the argument on its way here)
# The source defines web_builtin_files and web_builtin_file_count (hosts/web/builtin_files.h).
if(NOT OUTPUT OR NOT FILES)
  message(FATAL_ERROR "usage: cmake -DOUTPUT=file.cpp -DFILES=\"name=path|...\" -P builtin_files.cmake")
endif()
string(REPLACE "|" ";" FILES "${FILES}")
set(arrays "")
set(entries "")
set(index 0)
foreach(file IN LISTS FILES)
  string(FIND "${file}" "=" equals)
  string(SUBSTRING "${file}" 0 ${equals} name)
  math(EXPR after "${equals} + 1")
  string(SUBSTRING "${file}" ${after} -1 path)
  file(READ "${path}" hex HEX)
  string(LENGTH "${hex}" digits)
  if(digits EQUAL 0)
    message(FATAL_ERROR "${path}: empty or unreadable")
  endif()
  # Sixteen bytes a line.
  set(lines "")
  foreach(at RANGE 0 ${digits} 32)
    string(SUBSTRING "${hex}" ${at} 32 line)
    if(line)
      string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," line "${line}")
      string(APPEND lines "    ${line}\n")
    endif()
  endforeach()
  string(APPEND arrays "const uint8_t file_${index}[] = {\n${lines}};\n")
  string(APPEND entries "    {\"${name}\", {file_${index}, sizeof file_${index}}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${OUTPUT}.new" "// Made by cmake/builtin_files.cmake from the data folder: do not edit.
#include \"hosts/web/builtin_files.h\"

namespace {
${arrays}}  // namespace

const WebBuiltinFile web_builtin_files[] = {
${entries}};
const size_t web_builtin_file_count = ${index};
")
# An unchanged source is left alone, so nothing is compiled again for it.
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
