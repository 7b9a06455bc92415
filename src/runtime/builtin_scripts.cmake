# The runtime's built-in scripts: every lib/**/*.js becomes an entry {id, source} of a table compiled into
# kestrane_runtime (src/runtime/builtin_scripts.h), so nothing is read from disk at run time. One more entry,
# "kestrane/js2c/public_module_table", is written from the built-in module lists that the executable's entry
# names in the KESTRANE_BUILTIN_MODULE_LISTS property of kestrane_runtime (see builtin_module_lists.cmake).
#
# Included from src/runtime/CMakeLists.txt, this file adds the generation step; run with `cmake -P`, it is the
# generator itself: cmake -DLIB_DIR=<lib> -DMODULE_LISTS=<list files, separated by |> -DOUTPUT=<file.cc>
# -P builtin_scripts.cmake

set(KESTRANE_BUILTIN_SCRIPT_ID_PREFIX "kestrane/js2c/")
# Closes the raw string literal that holds a script; a script may not contain it.
set(KESTRANE_BUILTIN_SCRIPT_DELIMITER "kestrane_js2c")
set(KESTRANE_PUBLIC_MODULE_TABLE_ID "${KESTRANE_BUILTIN_SCRIPT_ID_PREFIX}public_module_table")

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
  file(GLOB_RECURSE scripts RELATIVE ${LIB_DIR} ${LIB_DIR}/*.js)
  # The default application is an application like any other, packed into the resources folder.
  list(FILTER scripts EXCLUDE REGEX "^browser/default_app/")
  # The process folders (browser/, common/, renderer/, utility/, worker/) sort the scripts for their readers and
  # are not part of an id; the other folders (archive/) are. Entries are "<id> <path>" (a space sorts before
  # every character of an id), sorted by id in byte order, which the lookup's binary search relies on.
  set(pairs "")
  foreach(script IN LISTS scripts)
    string(REGEX REPLACE "\\.js$" "" id "${script}")
    string(REGEX REPLACE "^(browser|common|renderer|utility|worker)/" "" id "${id}")
    list(APPEND pairs "${KESTRANE_BUILTIN_SCRIPT_ID_PREFIX}${id} ${script}")
  endforeach()
  # The generated script has no path under lib/.
  include(${CMAKE_CURRENT_LIST_DIR}/builtin_module_lists.cmake)
  string(REPLACE "|" ";" module_lists "${MODULE_LISTS}")
  kestrane_public_module_table(public_module_table ${module_lists})
  list(APPEND pairs "${KESTRANE_PUBLIC_MODULE_TABLE_ID} (generated)")
  list(SORT pairs)
  set(sources "")
  set(entries "")
  set(index 0)
  set(previous_id "")
  foreach(pair IN LISTS pairs)
    string(REGEX MATCH "^([^ ]*) (.*)$" matched "${pair}")
    set(id "${CMAKE_MATCH_1}")
    set(script "${CMAKE_MATCH_2}")
    if(id STREQUAL previous_id)
      message(FATAL_ERROR "lib/${script} has the id ${id} of another script")
    endif()
    set(previous_id "${id}")
    if(id STREQUAL KESTRANE_PUBLIC_MODULE_TABLE_ID)
      set(text "${public_module_table}")
    else()
      file(READ ${LIB_DIR}/${script} text)
    endif()
    string(FIND "${text}" ")${KESTRANE_BUILTIN_SCRIPT_DELIMITER}\"" clash)
    if(NOT clash EQUAL -1)
      message(FATAL_ERROR "lib/${script} contains )${KESTRANE_BUILTIN_SCRIPT_DELIMITER}\", which ends its embedding")
    endif()
    string(APPEND sources "constexpr char kScript${index}[] = R\"${KESTRANE_BUILTIN_SCRIPT_DELIMITER}(${text})${KESTRANE_BUILTIN_SCRIPT_DELIMITER}\";\n")
    string(APPEND entries "    {\"${id}\", {kScript${index}, sizeof(kScript${index}) - 1}},\n")
    math(EXPR index "${index} + 1")
  endforeach()
  set(content "// Generated from lib/ by src/runtime/builtin_scripts.cmake. Do not edit.
#include <iterator>

#include \"src/runtime/builtin_scripts.h\"

namespace runtime {

namespace {

${sources}
constexpr BuiltinScript kBuiltinScripts[] = {
${entries}};

}  // namespace

std::span<const BuiltinScript> BuiltinScripts() { return {kBuiltinScripts, std::size(kBuiltinScripts)}; }

}  // namespace runtime
")
  # Rewritten only when it changes, so that an unrelated edit under lib/ rebuilds nothing else.
  file(WRITE ${OUTPUT}.new "${content}")
  file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
  file(REMOVE ${OUTPUT}.new)
  return()
endif()

set(KESTRANE_LIB_DIR ${PROJECT_SOURCE_DIR}/lib)
file(GLOB_RECURSE kestrane_builtin_script_files CONFIGURE_DEPENDS ${KESTRANE_LIB_DIR}/*.js)
# The list of scripts changes (and with it the table must) also when a script is only removed.
set(kestrane_builtin_scripts_list ${CMAKE_CURRENT_BINARY_DIR}/builtin_scripts.list)
string(JOIN "\n" kestrane_builtin_scripts_listing ${kestrane_builtin_script_files})
file(CONFIGURE OUTPUT ${kestrane_builtin_scripts_list} CONTENT "${kestrane_builtin_scripts_listing}\n")
set(kestrane_builtin_scripts_table ${CMAKE_CURRENT_BINARY_DIR}/builtin_scripts_table.cc)
# The module lists are named by the executable's entry, after this file has been read: the generator expression
# gives them when the build is generated.
set(kestrane_builtin_module_lists "$<TARGET_PROPERTY:kestrane_runtime,KESTRANE_BUILTIN_MODULE_LISTS>")
add_custom_command(
  OUTPUT ${kestrane_builtin_scripts_table}
  COMMAND ${CMAKE_COMMAND} -DLIB_DIR=${KESTRANE_LIB_DIR} "-DMODULE_LISTS=$<JOIN:${kestrane_builtin_module_lists},|>"
          -DOUTPUT=${kestrane_builtin_scripts_table} -P ${CMAKE_CURRENT_LIST_FILE}
  DEPENDS ${kestrane_builtin_script_files} ${kestrane_builtin_scripts_list} ${CMAKE_CURRENT_LIST_FILE}
          ${CMAKE_CURRENT_LIST_DIR}/builtin_module_lists.cmake ${kestrane_builtin_module_lists}
  COMMENT "Embedding the runtime's built-in scripts"
  VERBATIM)
target_sources(kestrane_runtime PRIVATE ${kestrane_builtin_scripts_table})
