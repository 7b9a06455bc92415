/*
 * Builds a Node environment in two stages, creation and then bootstrap, with the V8 scopes entered
 * in between because loading runs script in the context. The platform comes from NodePlatform(),
 * so InitializeNodeProcess has to run first. Either stage failing aborts the process.
 */
#include "node_embedding/entered_environment.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "node_embedding/node_process.h"

namespace node_embedding {

EnteredEnvironment::EnteredEnvironment(const std::string& argv0, node::EnvironmentFlags::Flags flags) {
  std::vector<std::string> errors;
  setup_ = node::CommonEnvironmentSetup::Create(NodePlatform(), &errors, std::vector<std::string>{argv0},
                                                std::vector<std::string>{}, flags);
  if (!setup_) {
    std::fprintf(stderr, "no Node environment: %s\n", errors.empty() ? "unknown error" : errors.front().c_str());
    std::abort();
  }
  locker_.emplace(isolate());
  isolate_scope_.emplace(isolate());
  handle_scope_.emplace(isolate());
  context_scope_.emplace(context());
  // Finishes Node's bootstrap and gives scripts a plain require().
  if (node::LoadEnvironment(env(), "globalThis.require = require('module').createRequire(process.cwd() + '/');")
          .IsEmpty()) {
    std::fprintf(stderr, "the Node environment did not load\n");
    std::abort();
  }
}

EnteredEnvironment::~EnteredEnvironment() {
  // Stopping needs the isolate still locked and the context entered. The scopes then close in
  // reverse order of entry, before the isolate they refer to goes.
  node::Stop(env());
  context_scope_.reset();
  handle_scope_.reset();
  isolate_scope_.reset();
  locker_.reset();
  setup_.reset();
}

}  // namespace node_embedding
