# Build fuses: switches fixed when the executable is built. They become constants in one generated header,
# generated/build_fuses.h, which the start-up code reads.
option(KESTRANE_FUSE_RUN_AS_SCRIPT_RUNTIME
       "KESTRANE_SCRIPT_RUNTIME in the environment makes the executable a plain script runtime" ON)
option(KESTRANE_FUSE_SCRIPT_RUNTIME_OPTION_VARIABLES
       "The script runtime's option environment variables are honoured" ON)
option(KESTRANE_FUSE_EXTRA_SCRIPT_RUNTIME_SWITCHES
       "The script runtime's inspector and debugging switches are passed through" ON)
option(KESTRANE_FUSE_ARCHIVE_ONLY_APPLICATION
       "The application is loaded only from app.pelk, never from a folder" OFF)
option(KESTRANE_FUSE_ARCHIVE_HEADER_INTEGRITY
       "The application archive's header must match its recorded hash" OFF)
option(KESTRANE_FUSE_FILE_SCHEME_PRIVILEGES
       "The file scheme gets service-worker privileges and is served by the archive loader" ON)
option(KESTRANE_FUSE_BROWSER_SNAPSHOT
       "The main process loads the browser-specific start-up snapshot" OFF)

function(kestrane_fuse_value out option)
  if(${option})
    set(${out} true PARENT_SCOPE)
  else()
    set(${out} false PARENT_SCOPE)
  endif()
endfunction()

kestrane_fuse_value(FUSE_RUN_AS_SCRIPT_RUNTIME KESTRANE_FUSE_RUN_AS_SCRIPT_RUNTIME)
kestrane_fuse_value(FUSE_SCRIPT_RUNTIME_OPTION_VARIABLES KESTRANE_FUSE_SCRIPT_RUNTIME_OPTION_VARIABLES)
kestrane_fuse_value(FUSE_EXTRA_SCRIPT_RUNTIME_SWITCHES KESTRANE_FUSE_EXTRA_SCRIPT_RUNTIME_SWITCHES)
kestrane_fuse_value(FUSE_ARCHIVE_ONLY_APPLICATION KESTRANE_FUSE_ARCHIVE_ONLY_APPLICATION)
kestrane_fuse_value(FUSE_ARCHIVE_HEADER_INTEGRITY KESTRANE_FUSE_ARCHIVE_HEADER_INTEGRITY)
kestrane_fuse_value(FUSE_FILE_SCHEME_PRIVILEGES KESTRANE_FUSE_FILE_SCHEME_PRIVILEGES)
kestrane_fuse_value(FUSE_BROWSER_SNAPSHOT KESTRANE_FUSE_BROWSER_SNAPSHOT)

configure_file(${CMAKE_SOURCE_DIR}/cmake/build_fuses.h.in ${CMAKE_BINARY_DIR}/generated/build_fuses.h @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/cmake/product_version.h.in ${CMAKE_BINARY_DIR}/generated/product_version.h @ONLY)
