# Generates, from the schema of unit kinds (runtime/templates/unit_kinds.json), the two places that
# need its numbers in C++: the runtime's table of kinds, settings and events, and the platform
# header of the property numbers that the program uses. Run at configure time, so that the program
# (which sees only the platform interface) and the runtime read one source.
#
#   moji_generate_unit_schema(SCHEMA <json> RUNTIME_HEADER <path> PLATFORM_HEADER <path>)

function(_moji_schema_text_literal value out)
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  set(${out} "\"${value}\"" PARENT_SCOPE)
endfunction()

# Writes content to path only when it differs, so that an unchanged schema rebuilds nothing.
function(_moji_write_if_changed path content)
  file(WRITE "${path}.tmp" "${content}")
  file(COPY_FILE "${path}.tmp" "${path}" ONLY_IF_DIFFERENT)
  file(REMOVE "${path}.tmp")
endfunction()

function(moji_generate_unit_schema)
  cmake_parse_arguments(ARG "" "SCHEMA;RUNTIME_HEADER;PLATFORM_HEADER" "" ${ARGN})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${ARG_SCHEMA}")
  file(READ "${ARG_SCHEMA}" schema)
  set(note "// Generated from runtime/templates/unit_kinds.json by cmake/unit_schema.cmake: change that file.\n")

  # The property numbers of the program, the common ones first.
  set(program_numbers "")
  string(JSON common_count LENGTH "${schema}" common)
  math(EXPR last "${common_count} - 1")
  foreach(i RANGE ${last})
    string(JSON number GET "${schema}" common ${i} number)
    string(JSON program GET "${schema}" common ${i} program)
    string(APPEND program_numbers "    ${program} = ${number},\n")
  endforeach()

  set(kinds_enum "")
  set(kinds_table "")
  set(namespaces "")
  string(JSON kind_count LENGTH "${schema}" kinds)
  math(EXPR last_kind "${kind_count} - 1")
  foreach(k RANGE ${last_kind})
    string(JSON kind GET "${schema}" kinds ${k} kind)
    string(APPEND kinds_enum "    ${kind},\n")
    string(APPEND kinds_table "    KindSchema { \"${kind}\", ${kind}::settings, ${kind}::events },\n")
    string(APPEND namespaces "namespace ${kind} {\n")

    set(list "")
    string(JSON setting_count LENGTH "${schema}" kinds ${k} settings)
    if(setting_count GREATER 0)
      math(EXPR last_setting "${setting_count} - 1")
      foreach(s RANGE ${last_setting})
        string(JSON entry GET "${schema}" kinds ${k} settings ${s})
        string(JSON number GET "${entry}" number)
        string(JSON name GET "${entry}" name)
        string(JSON type GET "${entry}" type)
        string(JSON default ERROR_VARIABLE no_default GET "${entry}" default)
        set(number_default 0)
        set(text_default "\"\"")
        if(type STREQUAL "text")
          set(cpp_type Text)
          _moji_schema_text_literal("${default}" text_default)
        elseif(type STREQUAL "int")
          set(cpp_type Int)
          set(number_default "${default}")
        elseif(type STREQUAL "bool")
          set(cpp_type Bool)
          if(default)
            set(number_default 1)
          endif()
        elseif(type STREQUAL "colour")
          set(cpp_type Colour)
          set(number_default "std::int64_t(${default}u)")
        elseif(type STREQUAL "font")
          set(cpp_type Font)
        elseif(type STREQUAL "icon")
          set(cpp_type Icon)
        else()
          message(FATAL_ERROR "${ARG_SCHEMA}: setting ${name} of ${kind} has the unknown type '${type}'")
        endif()
        if(NOT type MATCHES "^(font|icon)$" AND no_default)
          message(FATAL_ERROR "${ARG_SCHEMA}: setting ${name} of ${kind} has no default")
        endif()
        string(APPEND namespaces
          "inline constexpr SettingEntry ${name} { ${number}, \"${name}\", SettingType::${cpp_type}, ${number_default}, ${text_default} };\n")
        list(APPEND list ${name})
        string(JSON program ERROR_VARIABLE no_program GET "${entry}" program)
        if(NOT no_program)
          string(APPEND program_numbers "    ${program} = ${number},\n")
        endif()
      endforeach()
    endif()
    list(JOIN list ", " joined)
    string(APPEND namespaces "inline constexpr std::array<SettingEntry, ${setting_count}> settings { ${joined} };\n")

    set(list "")
    string(JSON event_count LENGTH "${schema}" kinds ${k} events)
    if(event_count GREATER 0)
      math(EXPR last_event "${event_count} - 1")
      foreach(e RANGE ${last_event})
        string(JSON number GET "${schema}" kinds ${k} events ${e} number)
        string(JSON name GET "${schema}" kinds ${k} events ${e} name)
        string(APPEND namespaces "inline constexpr EventEntry ${name} { ${number}, \"${name}\" };\n")
        list(APPEND list ${name})
      endforeach()
    endif()
    list(JOIN list ", " joined)
    string(APPEND namespaces "inline constexpr std::array<EventEntry, ${event_count}> events { ${joined} };\n")
    string(APPEND namespaces "} // namespace ${kind}\n\n")
  endforeach()

  _moji_write_if_changed("${ARG_PLATFORM_HEADER}" "#pragma once
${note}
/// The numbers by which the program reads and writes unit properties: those common to every unit,
/// and those of the unit kinds that the program uses.
enum PropertyNumber : int {
${program_numbers}};
")

  _moji_write_if_changed("${ARG_RUNTIME_HEADER}" "#pragma once
${note}// Included by runtime/templates/unit_schema.h, which declares the types used here.

namespace rt {

enum class UnitKind {
${kinds_enum}};

namespace schema {

${namespaces}/// Every unit kind, in the order of UnitKind.
inline constexpr std::array<KindSchema, ${kind_count}> kinds {
${kinds_table}};

} // namespace schema

} // namespace rt
")
endfunction()
