# The build's reading of the built-in module lists (the form of a list is described in
# src/runtime/builtin_module_list_definition.inc): the script-side table of require('kestrane').
#
# kestrane_public_module_table(<out_var> <list files...>) sets <out_var> to a built-in script that returns, per
# process type, each script name with the record, the export it comes from and whether the name stands for what
# that export (a function) returns when first asked for:
#   return { browser: { app: ['kestrane_app', 'app', false], screen: ['kestrane_screen', 'createScreen', true] } };
# in the order the process registers the records (src/runtime/builtin_module_registration.h): the lists in the
# order given, and within a group each list in its own order. A process type without script names has no entry.

function(kestrane_public_module_table out_var)
  # Per process type, the groups it registers, in registration order.
  set(groups_of_browser kBrowser kCommon)
  set(groups_of_renderer kCommon kRenderer)
  set(groups_of_utility kCommon kUtility)
  set(modules "")
  foreach(list_file IN LISTS ARGN)
    file(READ ${list_file} text)
    # The lines as a CMake list: characters that CMake lists treat specially are kept out of the way.
    string(REPLACE ";" "<semicolon>" text "${text}")
    string(REPLACE "[" "<open>" text "${text}")
    string(REPLACE "]" "<close>" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    set(number 0)
    foreach(line IN LISTS lines)
      math(EXPR number "${number} + 1")
      if(line MATCHES "^[ \t]*(//.*)?$")
        continue()
      endif()
      if(NOT line MATCHES "^KESTRANE_BUILTIN_MODULE\\(\"([a-z0-9_]+)\", ([A-Za-z| ]+), ([A-Za-z_][A-Za-z0-9_:]*), ([A-Za-z_][A-Za-z0-9_]*), \"([^\"]*)\"\\)$")
        message(FATAL_ERROR "${list_file}:${number}: not a line KESTRANE_BUILTIN_MODULE(\"record name\", groups, "
                            "initialiser's namespace, initialiser, \"script names\")")
      endif()
      set(record "${CMAKE_MATCH_1}")
      set(groups_text "${CMAKE_MATCH_2}")
      set(script_names "${CMAKE_MATCH_5}")
      string(REPLACE "|" ";" groups "${groups_text}")
      set(module_groups "")
      foreach(group IN LISTS groups)
        string(STRIP "${group}" group)
        if(NOT group MATCHES "^(kBrowser|kCommon|kRenderer|kUtility)$")
          message(FATAL_ERROR "${list_file}:${number}: '${group}' is not a group (kBrowser, kCommon, kRenderer, kUtility)")
        endif()
        list(APPEND module_groups ${group})
      endforeach()
      string(REGEX REPLACE "[ ]+" ";" items "${script_names}")
      foreach(item IN LISTS items)
        if(item STREQUAL "")
          continue()
        endif()
        if(NOT item MATCHES "^([A-Za-z_$][A-Za-z0-9_$]*)(=([A-Za-z_$][A-Za-z0-9_$]*|\\*|@[a-z0-9_/]+)(\\(\\))?)?$")
          message(FATAL_ERROR "${list_file}:${number}: '${item}' is not a script name (name, name=export, "
                              "name=export(), name=* or name=@script)")
        endif()
        set(name "${CMAKE_MATCH_1}")
        set(export "${CMAKE_MATCH_3}")
        set(made_on_first_use "false")
        if(CMAKE_MATCH_4 STREQUAL "()")
          if(export STREQUAL "*" OR export MATCHES "^@")
            message(FATAL_ERROR "${list_file}:${number}: '${item}': only a named export can be called")
          endif()
          set(made_on_first_use "true")
        endif()
        if(export STREQUAL "")
          set(export "${name}")
        endif()
        foreach(group IN LISTS module_groups)
          list(APPEND entries_of_${group} "${name}|${record}|${export}|${made_on_first_use}|${list_file}:${number}")
        endforeach()
      endforeach()
    endforeach()
  endforeach()

  set(table "")
  foreach(process_type browser renderer utility)
    set(seen "")
    set(members "")
    foreach(group IN LISTS groups_of_${process_type})
      foreach(entry IN LISTS entries_of_${group})
        string(REPLACE "|" ";" fields "${entry}")
        list(GET fields 0 name)
        list(GET fields 1 record)
        list(GET fields 2 export)
        list(GET fields 3 made_on_first_use)
        list(GET fields 4 place)
        if(name IN_LIST seen)
          message(FATAL_ERROR "${place}: the script name '${name}' is taken in the ${process_type} process already")
        endif()
        list(APPEND seen ${name})
        string(APPEND members "    ${name}: ['${record}', '${export}', ${made_on_first_use}],\n")
      endforeach()
    endforeach()
    if(NOT members STREQUAL "")
      string(APPEND table "  ${process_type}: {\n${members}  },\n")
    endif()
  endforeach()
  set(${out_var} "// Generated from the built-in module lists by src/runtime/builtin_module_lists.cmake. Do not edit.
'use strict';

return {
${table}};
" PARENT_SCOPE)
endfunction()
