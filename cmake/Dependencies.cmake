# The Debian packages that scripts/setup installs, as imported targets.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(nlohmann_json 3 REQUIRED)

pkg_check_modules(LIBUV REQUIRED IMPORTED_TARGET libuv)
include(${CMAKE_CURRENT_LIST_DIR}/LoadOnFirstUse.cmake)
# The public-suffix list of cookie sites, loaded with the first lookup (it brings the IDNA and Unicode libraries).
pkg_check_modules(LIBPSL REQUIRED IMPORTED_TARGET libpsl>=0.21)
kestrane_load_on_first_use(LIBPSL psl)

# The profiles' cookie databases, loaded with the first cookie a profile on disk reads or writes.
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
kestrane_load_on_first_use(SQLITE3 sqlite3)

# Crash reports are uploaded with libcurl, loaded with the first upload: it brings two dozen libraries (TLS,
# directories, authentication) that no start-up needs.
pkg_check_modules(LIBCURL REQUIRED IMPORTED_TARGET libcurl)
kestrane_load_on_first_use(LIBCURL curl)
# The network service sets the TLS verification of curl's OpenSSL connections itself; loaded with the first.
pkg_check_modules(LIBSSL REQUIRED IMPORTED_TARGET libssl)
kestrane_load_on_first_use(LIBSSL ssl)

# libnode-dev ships no pkg-config file: the headers live in /usr/include/node and the library is libnode.so.
find_path(NODE_INCLUDE_DIR node.h PATHS /usr/include/node NO_DEFAULT_PATH REQUIRED)
find_library(NODE_LIBRARY NAMES node REQUIRED)
add_library(kestrane_node INTERFACE)
target_include_directories(kestrane_node SYSTEM INTERFACE ${NODE_INCLUDE_DIR})
target_link_libraries(kestrane_node INTERFACE ${NODE_LIBRARY} PkgConfig::LIBUV)

if(KESTRANE_BUILD_TESTS)
  find_package(GTest REQUIRED)
  # Loopback HTTP servers of the tests.
  pkg_check_modules(CPP_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
endif()
if(KESTRANE_BUILD_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()

# The image codecs and the resampler of the UI toolkit, loaded with the first image read, written or resized.
pkg_check_modules(LIBPNG REQUIRED IMPORTED_TARGET libpng)
kestrane_load_on_first_use(LIBPNG png16)
pkg_check_modules(LIBJPEG REQUIRED IMPORTED_TARGET libjpeg)
kestrane_load_on_first_use(LIBJPEG jpeg)
pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
kestrane_load_on_first_use(PIXMAN pixman-1)
# The system's text-rendering defaults, which pages' renderers take; loaded with the first page.
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
kestrane_load_on_first_use(FONTCONFIG fontconfig)
# The toolkit's small drawing canvas; loaded with the first drawing, since it brings the X11 client libraries.
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
kestrane_load_on_first_use(CAIRO cairo)
# Text shaped and laid out on cairo, for the documents the toolkit draws; PDFs read back by the printing tests.
pkg_check_modules(PANGOCAIRO REQUIRED IMPORTED_TARGET pangocairo)
# Loaded with the first text drawn as well. The toolkit calls only pango's, pangocairo's and gobject's own
# functions: glib and harfbuzz come with them when they load, and cairo's calls go through PkgConfig::CAIRO.
foreach(pango_library pangocairo-1.0 pango-1.0 gobject-2.0)
  kestrane_load_on_first_use(PANGOCAIRO ${pango_library})
endforeach()
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  get_target_property(pango_libraries PkgConfig::PANGOCAIRO INTERFACE_LINK_LIBRARIES)
  list(FILTER pango_libraries EXCLUDE REGEX "/lib(glib-2\\.0|harfbuzz|cairo)\\.so")
  set_target_properties(PkgConfig::PANGOCAIRO PROPERTIES INTERFACE_LINK_LIBRARIES "${pango_libraries}")
endif()
if(KESTRANE_BUILD_TESTS)
  pkg_check_modules(POPPLER_CPP REQUIRED IMPORTED_TARGET poppler-cpp)
endif()
