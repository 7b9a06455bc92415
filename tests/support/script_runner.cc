// kestrane_script_runner <script.js> [args...]: runs one script in an embedded Node environment and exits
// with the script's exit code. The runner of the script tests until the runtime's own executable runs them.
#include <node.h>
#include <uv.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "node_embedding/node_process.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <script.js> [args...]\n", argv[0]);
    return 2;
  }
  node_embedding::InitializeNodeProcess(argv[0]);
  int exit_code = 1;
  {
    std::vector<std::string> args(argv, argv + argc);
    std::vector<std::string> errors;
    auto setup =
        node::CommonEnvironmentSetup::Create(node_embedding::NodePlatform(), &errors, args, std::vector<std::string>{});
    if (!setup) {
      for (const std::string& error : errors) std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
      return 1;
    }
    v8::Isolate* isolate = setup->isolate();
    v8::Locker locker(isolate);
    v8::Isolate::Scope isolate_scope(isolate);
    v8::HandleScope handle_scope(isolate);
    v8::Context::Scope context_scope(setup->context());
    // As Node's own main: the script path is resolved against the working directory before it is loaded.
    bool loaded = !node::LoadEnvironment(setup->env(),
                                         "process.argv[1] = require('path').resolve(process.argv[1]);"
                                         "require('module').runMain();")
                       .IsEmpty();
    exit_code = node::SpinEventLoop(setup->env()).FromMaybe(1);
    if (!loaded && exit_code == 0) exit_code = 1;
    node::Stop(setup->env());
  }
  node_embedding::ShutdownNodeProcess();
  return exit_code;
}
