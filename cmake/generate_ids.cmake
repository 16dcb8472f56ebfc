# Writes the C++ header of the program's window and unit identifiers from its window templates, so
# that the templates are their one source. Called with -DOUTPUT=... and
# -DFILES="Name=path;Name=path;...": each template gives the WindowId constant ids::NameWindow and
# a namespace ids::name (the name in lower case) that holds the window's own unit as `window` and
# each further unit under its template name, all as UnitRefs. A unit that the program names but the
# template lacks thus fails the build.
cmake_minimum_required(VERSION 3.25)

function(fail path what)
  message(FATAL_ERROR "${path}: ${what}")
endfunction()

# Reads an identifier that a template writes as a hexadecimal text ("0x16010002") or as a number,
# and gives it back as an eight-digit hexadecimal literal.
function(read_id out path json)
  string(JSON value ERROR_VARIABLE error GET "${json}" ${ARGN})
  if(error)
    fail("${path}" "${error}")
  endif()
  string(JSON type TYPE "${json}" ${ARGN})
  if(NOT (type STREQUAL "STRING" AND value MATCHES "^0[xX][0-9A-Fa-f]+$")
     AND NOT (type STREQUAL "NUMBER" AND value MATCHES "^[0-9]+$"))
    string(JOIN "." where ${ARGN})
    fail("${path}" "${where} is not an identifier: ${value}")
  endif()
  math(EXPR decimal "${value}")
  if(decimal GREATER 4294967295)
    fail("${path}" "the identifier ${value} has more than 32 bits")
  endif()
  math(EXPR number "${decimal}" OUTPUT_FORMAT HEXADECIMAL)
  string(SUBSTRING "${number}" 2 -1 digits)
  string(LENGTH "${digits}" length)
  math(EXPR padding "8 - ${length}")
  string(REPEAT "0" ${padding} zeros)
  set(${out} "0x${zeros}${digits}" PARENT_SCOPE)
endfunction()

# A unit's name becomes a C++ identifier as it stands. The compiler judges the characters beyond
# ASCII; the ASCII ones are checked here, so that a name with a space or a sign is reported against
# its template rather than as a puzzling fault in the generated header.
function(check_name path name)
  string(REGEX REPLACE "[A-Za-z0-9_]" "" rest "${name}")
  if(name STREQUAL "" OR name MATCHES "^[0-9]" OR rest MATCHES "[ -~]" OR rest MATCHES "[\t\r\n]")
    fail("${path}" "the unit name \"${name}\" is not a C++ identifier")
  endif()
endfunction()

set(windowIds "")
set(namespaces "")
foreach(entry ${FILES})
  string(REPLACE "=" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 path)
  file(READ "${path}" json)
  get_filename_component(file "${path}" NAME)
  string(TOLOWER "${name}" space)

  read_id(windowId "${path}" "${json}" windowId)
  read_id(ownUnit "${path}" "${json}" window id)
  string(APPEND windowIds "inline constexpr WindowId ${name}Window = ${windowId};\n")

  string(APPEND namespaces
    "\n/// The units of ${name}Window (${file}), its own unit first, then in stored order.\n"
    "namespace ${space} {\n"
    "inline constexpr UnitRef window { ${name}Window, ${ownUnit} };\n")
  set(seen window)
  string(JSON unitCount ERROR_VARIABLE error LENGTH "${json}" units)
  if(error)
    fail("${path}" "${error}")
  endif()
  if(unitCount GREATER 0)
    math(EXPR last "${unitCount} - 1")
    foreach(i RANGE ${last})
      string(JSON unitName ERROR_VARIABLE error GET "${json}" units ${i} name)
      if(error)
        fail("${path}" "${error}")
      endif()
      check_name("${path}" "${unitName}")
      if(unitName IN_LIST seen)
        fail("${path}" "two units are named ${unitName}")
      endif()
      list(APPEND seen "${unitName}")
      read_id(unitId "${path}" "${json}" units ${i} id)
      string(JSON kind ERROR_VARIABLE error GET "${json}" units ${i} kind)
      if(error)
        fail("${path}" "${error}")
      endif()
      string(APPEND namespaces "inline constexpr UnitRef ${unitName} { ${name}Window, ${unitId} }; // ${kind}\n")
    endforeach()
  endif()
  string(APPEND namespaces "} // namespace ${space}\n")
endforeach()

file(WRITE "${OUTPUT}.tmp"
  "#pragma once\n"
  "// Generated at build time from the window templates in app/windows/; edit the templates, not this.\n"
  "// The identifiers of the program's windows, and their units under the templates' own names.\n\n"
  "#include \"platform/types.h\"\n\n"
  "namespace ids {\n\n"
  "${windowIds}${namespaces}\n"
  "} // namespace ids\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
