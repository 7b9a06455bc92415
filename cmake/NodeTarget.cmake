# kestrane_use_node(<target>): links the embedded Node/V8 and precompiles their headers for the target.
function(kestrane_use_node target)
  target_link_libraries(${target} PUBLIC kestrane_node)
  target_precompile_headers(${target} PRIVATE <v8.h> <node.h> <uv.h>)
endfunction()
