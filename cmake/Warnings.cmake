# Warnings for the project's own code; dependency headers come in as system headers and stay quiet.
add_library(kestrane_warnings INTERFACE)
target_compile_options(kestrane_warnings INTERFACE -Wall -Wextra -Wno-unused-parameter)
