# Prints the script-side table of require('kestrane') for the lists given:
#   cmake -DLISTS=<list files, separated by |> -P print_public_module_table.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../../../src/runtime/builtin_module_lists.cmake)
string(REPLACE "|" ";" lists "${LISTS}")
kestrane_public_module_table(table ${lists})
message(NOTICE "${table}")
