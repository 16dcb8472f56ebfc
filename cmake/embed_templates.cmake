# Writes a C++ source that holds the program's data files (window templates, icon images) as byte
# arrays. Called with -DOUTPUT=... and -DFILES="Name=path;Name=path;...": each file becomes a
# std::string_view windowdata::Name.
set(body "// Generated from app/windows/ at build time.\n#include \"window_data.h\"\n\nnamespace windowdata {\nnamespace {\n")
set(views "")
foreach(entry ${FILES})
  string(REPLACE "=" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 path)
  file(READ "${path}" hex HEX)
  string(LENGTH "${hex}" hexLength)
  math(EXPR byteCount "${hexLength} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND body "const unsigned char ${name}_bytes[] = {${bytes} 0};\n")
  string(APPEND views "const std::string_view ${name}(reinterpret_cast<const char*>(${name}_bytes), ${byteCount});\n")
endforeach()
string(APPEND body "} // namespace\n${views}} // namespace windowdata\n")
file(WRITE "${OUTPUT}.tmp" "${body}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
