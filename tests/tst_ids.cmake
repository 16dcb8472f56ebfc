# The identifier generator run on small templates: what a good template gives, and that each fault
# of a template stops the build with a message naming the template and the fault, writing nothing.
# Called with -DGENERATOR=cmake/generate_ids.cmake -DWORK=<an empty folder of its own>.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

function(report row what)
  message(SEND_ERROR "${row}: ${what}")
endfunction()

# A template of window 0x52010009, whose own unit is 0x06010008, with the given units.
function(window_with out units)
  set(${out} "{\"windowId\":\"0x52010009\",\"window\":{\"id\":\"0x06010008\"},\"units\":[${units}]}" PARENT_SCOPE)
endfunction()

# Runs the generator on one template written to <row>.json, as the build names it "Test".
function(generate row json)
  string(MAKE_C_IDENTIFIER "${row}" file)
  set(template "${WORK}/${file}.json")
  set(header "${WORK}/${file}.h")
  file(WRITE "${template}" "${json}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DOUTPUT=${header} -DFILES=Test=${template} -P ${GENERATOR}
    RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
  set(header "${header}" PARENT_SCOPE)
  set(template "${template}" PARENT_SCOPE)
  set(rc "${rc}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

function(expect_generated row json)
  generate("${row}" "${json}")
  if(NOT rc EQUAL 0)
    report("${row}" "the generator failed: ${err}")
    return()
  endif()
  file(READ "${header}" text)
  foreach(line ${ARGN})
    string(FIND "${text}" "${line}" at)
    if(at EQUAL -1)
      report("${row}" "the header lacks \"${line}\":\n${text}")
    endif()
  endforeach()
endfunction()

function(expect_rejected row cause json)
  generate("${row}" "${json}")
  if(rc EQUAL 0)
    report("${row}" "the generator accepted the template")
  endif()
  # CMake wraps the lines of its messages where it likes.
  string(REGEX REPLACE "[ \t\r\n]+" " " err "${err}")
  string(FIND "${err}" "${template}" namesTemplate)
  string(FIND "${err}" "${cause}" namesCause)
  if(namesTemplate EQUAL -1 OR namesCause EQUAL -1)
    report("${row}" "the message does not name ${template} and \"${cause}\": ${err}")
  endif()
  if(EXISTS "${header}")
    report("${row}" "a header was written all the same")
  endif()
endfunction()

# A faulty unit in a template that is good otherwise.
function(expect_unit_rejected row cause unit)
  window_with(json "${unit}")
  expect_rejected("${row}" "${cause}" "${json}")
endfunction()

window_with(good [=[
  {"name":"按钮1","kind":"Button","id":"0x16010001"},
  {"name":"保存图片","kind":"DrawPanel","id":369164290},
  {"name":"label_2","kind":"Label","id":"0x5"}]=])
expect_generated("good template" "${good}"
  "inline constexpr WindowId TestWindow = 0x52010009;"
  "namespace test {"
  "inline constexpr UnitRef window { TestWindow, 0x06010008 };"
  "inline constexpr UnitRef 按钮1 { TestWindow, 0x16010001 }; // Button"
  "inline constexpr UnitRef 保存图片 { TestWindow, 0x16010002 }; // DrawPanel"
  "inline constexpr UnitRef label_2 { TestWindow, 0x00000005 }; // Label")
window_with(bare "")
expect_generated("no units beyond the window" "${bare}"
  "inline constexpr UnitRef window { TestWindow, 0x06010008 };\n} // namespace test")

expect_unit_rejected("space in a name" "\"按钮 1\" is not a C++ identifier"
  [=[{"name":"按钮 1","kind":"Button","id":"0x16010001"}]=])
expect_unit_rejected("name begins with a digit" "\"1按钮\" is not a C++ identifier"
  [=[{"name":"1按钮","kind":"Button","id":"0x16010001"}]=])
expect_unit_rejected("sign in a name" "\"按钮-1\" is not a C++ identifier"
  [=[{"name":"按钮-1","kind":"Button","id":"0x16010001"}]=])
expect_unit_rejected("empty name" "\"\" is not a C++ identifier"
  [=[{"name":"","kind":"Button","id":"0x16010001"}]=])
expect_unit_rejected("name missing" "name"
  [=[{"kind":"Button","id":"0x16010001"}]=])
expect_unit_rejected("two units of one name" "two units are named 按钮1"
  [=[{"name":"按钮1","kind":"Button","id":"0x16010001"},{"name":"按钮1","kind":"Button","id":"0x16010002"}]=])
expect_unit_rejected("a unit named as the window" "two units are named window"
  [=[{"name":"window","kind":"Button","id":"0x16010001"}]=])
expect_unit_rejected("id of 33 bits" "0x116010001 has more than 32 bits"
  [=[{"name":"按钮1","kind":"Button","id":"0x116010001"}]=])
expect_unit_rejected("id text without 0x" "units.0.id is not an identifier: 16010001"
  [=[{"name":"按钮1","kind":"Button","id":"16010001"}]=])
expect_unit_rejected("negative id" "units.0.id is not an identifier: -5"
  [=[{"name":"按钮1","kind":"Button","id":-5}]=])
expect_unit_rejected("id missing" "id"
  [=[{"name":"按钮1","kind":"Button"}]=])
expect_unit_rejected("kind missing" "kind"
  [=[{"name":"按钮1","id":"0x16010001"}]=])
expect_rejected("windowId missing" "windowId" [=[{"window":{"id":"0x06010008"},"units":[]}]=])
expect_rejected("window's id not a number" "window.id is not an identifier: 0x06z"
  [=[{"windowId":"0x52010009","window":{"id":"0x06z"},"units":[]}]=])
expect_rejected("units missing" "units" [=[{"windowId":"0x52010009","window":{"id":"0x06010008"}}]=])
expect_rejected("not JSON" "failed parsing json" [=[{"windowId":"0x52010009",]=])
