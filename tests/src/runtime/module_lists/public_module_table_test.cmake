# The build's reading of the built-in module lists: which script names each process type's table gets, in which
# order, and which lines stop the build. Run with cmake -DWORK_DIR=<empty folder> -P public_module_table_test.cmake.
cmake_minimum_required(VERSION 3.25)
set(printer ${CMAKE_CURRENT_LIST_DIR}/print_public_module_table.cmake)
set(failures 0)

# Writes `content` as the list file `name` in the work folder.
function(write_list name content)
  file(WRITE ${WORK_DIR}/${name} "${content}")
endfunction()

# Runs the printer on `lists`; sets <prefix>_result and <prefix>_output.
function(print_table prefix)
  string(JOIN "|" joined ${ARGN})
  execute_process(COMMAND ${CMAKE_COMMAND} -DLISTS=${joined} -P ${printer}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${prefix}_result "${result}" PARENT_SCOPE)
  set(${prefix}_output "${output}" PARENT_SCOPE)
endfunction()

macro(fail description)
  message(SEND_ERROR "${description}\n--- output:\n${output}")
  math(EXPR failures "${failures} + 1")
endmacro()

# The printer's run (`result`, `output`) succeeded or failed as `want_success` says, and its output holds `text`
# (white space compared loosely: CMake wraps the lines of its error messages).
macro(expect_run result want_success text description)
  if(${want_success} AND NOT "${result}" EQUAL 0)
    fail("${description}: the run failed")
  elseif(NOT ${want_success} AND "${result}" EQUAL 0)
    fail("${description}: the run succeeded")
  endif()
  string(REGEX REPLACE "[ \n]+" " " loose_output "${output}")
  string(REGEX REPLACE "[ \n]+" " " loose_text "${text}")
  string(FIND "${loose_output}" "${loose_text}" found)
  if(found EQUAL -1)
    fail("${description}: the output lacks\n${text}")
  endif()
endmacro()

file(MAKE_DIRECTORY ${WORK_DIR})

# Two areas. The main process's list has a module that utility processes load too and one that has two names;
# the second list has a module of every process type whose name is thus in each type's table, after the
# main process's own, and a module whose name stands for what its export makes on first use.
write_list(first.inc [=[
// A comment, and a blank line below.

KESTRANE_BUILTIN_MODULE("test_app", kBrowser, api, InitializeApp, "app")
KESTRANE_BUILTIN_MODULE("test_net", kBrowser | kUtility, api, InitializeNet, "net netLog=log")
KESTRANE_BUILTIN_MODULE("test_hidden", kBrowser | kCommon, api, InitializeHidden, "")
KESTRANE_BUILTIN_MODULE("test_frame", kRenderer, api, InitializeFrame, "webFrame")
]=])
write_list(second.inc [=[
KESTRANE_BUILTIN_MODULE("test_clipboard", kCommon, api, InitializeClipboard, "clipboard")
KESTRANE_BUILTIN_MODULE("test_port", kUtility, api, InitializePort, "parentPort")
KESTRANE_BUILTIN_MODULE("test_screen", kBrowser, api, InitializeScreen, "screen=createScreen() createScreen")
]=])
print_table(ordered ${WORK_DIR}/first.inc ${WORK_DIR}/second.inc)
set(output "${ordered_output}")
string(CONCAT expected_table
  "return {\n"
  "  browser: {\n"
  "    app: ['test_app', 'app', false],\n"
  "    net: ['test_net', 'net', false],\n"
  "    netLog: ['test_net', 'log', false],\n"
  "    screen: ['test_screen', 'createScreen', true],\n"
  "    createScreen: ['test_screen', 'createScreen', false],\n"
  "    clipboard: ['test_clipboard', 'clipboard', false],\n"
  "  },\n"
  "  renderer: {\n"
  "    clipboard: ['test_clipboard', 'clipboard', false],\n"
  "    webFrame: ['test_frame', 'webFrame', false],\n"
  "  },\n"
  "  utility: {\n"
  "    clipboard: ['test_clipboard', 'clipboard', false],\n"
  "    net: ['test_net', 'net', false],\n"
  "    netLog: ['test_net', 'log', false],\n"
  "    parentPort: ['test_port', 'parentPort', false],\n"
  "  },\n"
  "};\n")
expect_run("${ordered_result}" TRUE "${expected_table}"
           "each process type lists its groups in registration order, the lists in theirs")

# Lists without script names give an empty table: process types without names have no entry.
write_list(unnamed.inc [=[
KESTRANE_BUILTIN_MODULE("test_util", kCommon, api, InitializeUtil, "")
]=])
print_table(unnamed ${WORK_DIR}/unnamed.inc)
set(output "${unnamed_output}")
expect_run("${unnamed_result}" TRUE "return {\n};\n" "no script names give an empty table")

# Lines that stop the build, each naming its file and line.
set(bad_lines
  "KESTRANE_BUILTIN_MODULE(test_unquoted, kCommon, api, InitializeX, \"\")|bad.inc:2: not a line"
  "KESTRANE_BUILTIN_MODULE(\"test_group\", kEverywhere, api, InitializeX, \"\")|'kEverywhere' is not a group"
  "KESTRANE_BUILTIN_MODULE(\"test_name\", kCommon, api, InitializeX, \"9lives\")|'9lives' is not a script name"
  "KESTRANE_BUILTIN_MODULE(\"test_call\", kCommon, api, InitializeX, \"all=*()\")|'all=*()': only a named export can be called"
  "KESTRANE_BUILTIN_MODULE(\"test_call\", kCommon, api, InitializeX, \"made()\")|'made()' is not a script name"
  "KESTRANE_BUILTIN_MODULE(\"test_split\", kCommon, api,\n    InitializeX, \"\")|bad.inc:2: not a line"
  "KESTRANE_BUILTIN_MODULE(\"test_again\", kRenderer, api, InitializeX, \"app\")|bad.inc:2: the script name 'app' is taken in the renderer process")
foreach(case IN LISTS bad_lines)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 line)
  list(GET parts 1 message_text)
  write_list(bad.inc "KESTRANE_BUILTIN_MODULE(\"test_first\", kCommon, api, InitializeFirst, \"app\")\n${line}\n")
  print_table(bad ${WORK_DIR}/bad.inc)
  set(output "${bad_output}")
  expect_run("${bad_result}" FALSE "${message_text}" "the line \"${line}\" stops the build")
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} expectation(s) failed")
endif()
