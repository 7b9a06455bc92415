# Libraries loaded when one of their functions is first called instead of with the executable
# (engine/base/native_library/load_on_first_use_library.h): kestrane_load_on_first_use(<prefix> <library>)
# makes the imported target PkgConfig::<prefix> (of pkg_check_modules) link stubs of the named library, written
# by the build from the functions the library exports, in place of the library itself. The headers, and the
# target's other libraries, stay as they were; whoever links the target calls the library as before.
#
# Run with `cmake -P`, this file is the stubs' generator:
# cmake -DLIBRARY=<library file> -DSTUB_PREFIX=<identifier> -DNM=<nm> -DOBJDUMP=<objdump> -DOUTPUT=<file.cc>
# -P LoadOnFirstUse.cmake
#
# The stubs are x86-64 code; elsewhere the libraries are linked as they are.

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
  execute_process(COMMAND ${OBJDUMP} -p ${LIBRARY} OUTPUT_VARIABLE headers COMMAND_ERROR_IS_FATAL ANY)
  if(NOT headers MATCHES "SONAME +([^\n ]+)")
    message(FATAL_ERROR "${LIBRARY} has no SONAME")
  endif()
  set(soname "${CMAKE_MATCH_1}")
  execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY} OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "\n" ";" symbols "${symbols}")
  # Functions only (T, W and indirect i): a stub cannot stand for a variable, and code that uses one of the
  # library's variables fails to link, which says so. Versions (name@@VERSION) are the loader's business. A C++
  # library's weak functions are inline and template code (std::vector's, say) that every user compiles for
  # itself: a stub would take the place of the executable's own copy everywhere, so they are left out.
  set(names "")
  foreach(line IN LISTS symbols)
    if(line MATCHES "^[0-9a-f]+ ([TWi]) ([A-Za-z_][A-Za-z0-9_]*)(@.*)?$")
      set(kind "${CMAKE_MATCH_1}")
      set(name "${CMAKE_MATCH_2}")
      if(NOT (kind STREQUAL "W" AND name MATCHES "^_Z"))
        list(APPEND names "${name}")
      endif()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES names)
  list(SORT names)
  list(LENGTH names count)
  if(count EQUAL 0)
    message(FATAL_ERROR "${LIBRARY} exports no functions")
  endif()

  set(table "kestrane_load_on_first_use_${STUB_PREFIX}_table")
  set(binder "kestrane_load_on_first_use_${STUB_PREFIX}_bind")
  set(name_list "")
  set(stubs "")
  set(index 0)
  foreach(name IN LISTS names)
    string(APPEND name_list "    \"${name}\",\n")
    math(EXPR offset "${index} * 8")
    # The entry's number goes to the binder in r11, a scratch register that no call passes anything in.
    string(APPEND stubs "    .globl ${name}\n    .hidden ${name}\n    .type ${name}, @function\n    .balign 16\n${name}:\n"
                        "    movl $${index}, %r11d\n    jmp *${table}+${offset}(%rip)\n    .size ${name}, .-${name}\n")
    math(EXPR index "${index} + 1")
  endforeach()

  set(content "// Generated from ${LIBRARY} by cmake/LoadOnFirstUse.cmake. Do not edit.
#include \"engine/base/native_library/load_on_first_use_library.h\"

extern \"C\" {
// Defined below, in the stubs' own code.
__attribute__((visibility(\"hidden\"))) extern void* ${table}[];

// Called by the binder's code with the entry's number; returns the function to go on into.
__attribute__((visibility(\"hidden\"), used)) void* ${binder}_entry(unsigned long index);
}

namespace {

constexpr const char* kNames[] = {
${name_list}};

constinit base::internal::LoadOnFirstUseLibrary g_library{\"${soname}\", kNames, ${table}, ${count}, {}};

}  // namespace

void* ${binder}_entry(unsigned long index) { return base::internal::BindLoadOnFirstUseFunction(g_library, index); }

// Every entry leads to the binder until the library is loaded. The binder keeps every register that may carry an
// argument (the integer ones, rax with a variadic call's count of vector registers, xmm0-7) and the stack as the
// caller left it, so that the function it goes on into sees the call as it was made.
asm(R\"(
    .section .data.rel.local,\"aw\"
    .balign 8
    .globl ${table}
    .hidden ${table}
${table}:
    .rept ${count}
    .quad ${binder}
    .endr

    .text
    .balign 16
    .type ${binder}, @function
${binder}:
    pushq %rdi
    pushq %rsi
    pushq %rdx
    pushq %rcx
    pushq %r8
    pushq %r9
    pushq %rax
    subq $128, %rsp
    movdqu %xmm0, 0(%rsp)
    movdqu %xmm1, 16(%rsp)
    movdqu %xmm2, 32(%rsp)
    movdqu %xmm3, 48(%rsp)
    movdqu %xmm4, 64(%rsp)
    movdqu %xmm5, 80(%rsp)
    movdqu %xmm6, 96(%rsp)
    movdqu %xmm7, 112(%rsp)
    movq %r11, %rdi
    call ${binder}_entry
    movq %rax, %r11
    movdqu 0(%rsp), %xmm0
    movdqu 16(%rsp), %xmm1
    movdqu 32(%rsp), %xmm2
    movdqu 48(%rsp), %xmm3
    movdqu 64(%rsp), %xmm4
    movdqu 80(%rsp), %xmm5
    movdqu 96(%rsp), %xmm6
    movdqu 112(%rsp), %xmm7
    addq $128, %rsp
    popq %rax
    popq %r9
    popq %r8
    popq %rcx
    popq %rdx
    popq %rsi
    popq %rdi
    jmp *%r11
    .size ${binder}, .-${binder}

${stubs})\");
")
  # Rewritten only when it changes.
  file(WRITE ${OUTPUT}.new "${content}")
  file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
  file(REMOVE ${OUTPUT}.new)
  return()
endif()

set(KESTRANE_LOAD_ON_FIRST_USE_GENERATOR ${CMAKE_CURRENT_LIST_FILE})

# kestrane_add_load_on_first_use_stubs(<stub library> <library file> <identifier>): a static library of the
# stubs of <library file> (a path, or a generator expression of a target's file, which then must be built
# first: add it to DEPENDS), their symbols in the executable named after <identifier>.
function(kestrane_add_load_on_first_use_stubs stub_library library_file identifier)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  set(stubs ${CMAKE_BINARY_DIR}/generated/load_on_first_use/${identifier}_stubs.cc)
  add_custom_command(
    OUTPUT ${stubs}
    COMMAND ${CMAKE_COMMAND} -DLIBRARY=${library_file} -DSTUB_PREFIX=${identifier} -DNM=${CMAKE_NM}
            -DOBJDUMP=${CMAKE_OBJDUMP} -DOUTPUT=${stubs} -P ${KESTRANE_LOAD_ON_FIRST_USE_GENERATOR}
    DEPENDS ${ARG_DEPENDS} ${KESTRANE_LOAD_ON_FIRST_USE_GENERATOR}
    COMMENT "Writing the stubs that load ${identifier} on first use"
    VERBATIM)
  add_library(${stub_library} STATIC ${stubs})
  # The binder lives in the base library, which the stubs' users link anyway.
  target_link_libraries(${stub_library} PUBLIC engine_base)
  target_include_directories(${stub_library} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()

# kestrane_load_file_on_first_use(<variable> <library file>): for a library found by find_library, sets <variable>
# to what to link in its place: the stubs of the file (the file itself where stubs cannot be made).
function(kestrane_load_file_on_first_use variable library_file)
  if(NOT CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    set(${variable} ${library_file} PARENT_SCOPE)
    return()
  endif()
  file(REAL_PATH ${library_file} real_library)
  get_filename_component(library_name ${real_library} NAME)
  string(REGEX REPLACE "^lib(.*)\\.so(\\..*)?$" "\\1" library_name ${library_name})
  string(MAKE_C_IDENTIFIER "${library_name}" identifier)
  if(NOT TARGET kestrane_load_on_first_use_${identifier})
    kestrane_add_load_on_first_use_stubs(kestrane_load_on_first_use_${identifier} ${real_library} ${identifier}
                                         DEPENDS ${real_library})
  endif()
  set(${variable} kestrane_load_on_first_use_${identifier} PARENT_SCOPE)
endfunction()

function(kestrane_load_on_first_use prefix library)
  if(NOT CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    return()
  endif()
  set(target PkgConfig::${prefix})
  get_target_property(libraries ${target} INTERFACE_LINK_LIBRARIES)
  set(library_file "")
  foreach(candidate IN LISTS libraries)
    get_filename_component(candidate_name ${candidate} NAME)
    if(candidate_name MATCHES "^lib${library}\\.so")
      set(library_file ${candidate})
    endif()
  endforeach()
  if(NOT library_file)
    message(FATAL_ERROR "${target} does not link lib${library}.so (it links ${libraries})")
  endif()
  list(REMOVE_ITEM libraries ${library_file})
  string(MAKE_C_IDENTIFIER "${library}" identifier)
  file(REAL_PATH ${library_file} real_library)
  kestrane_add_load_on_first_use_stubs(kestrane_load_on_first_use_${identifier} ${real_library} ${identifier}
                                       DEPENDS ${real_library})
  set_target_properties(${target} PROPERTIES INTERFACE_LINK_LIBRARIES
                                             "kestrane_load_on_first_use_${identifier};${libraries}")
endfunction()
