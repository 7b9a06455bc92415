/*
 * Holds the result of Node's one-time initialisation for the whole process and hands out the
 * platform found in it. InitializeNodeProcess fills the slot, NodePlatform reads it and
 * ShutdownNodeProcess empties it, so the platform is null before the first and after the last.
 */
#include "node_embedding/node_process.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace node_embedding {
namespace {

// The holder is never deleted, so no static destructor drops the result at process exit; only
// ShutdownNodeProcess does.
std::unique_ptr<node::InitializationResult>& Initialization() {
  static auto* result = new std::unique_ptr<node::InitializationResult>();
  return *result;
}

}  // namespace

void InitializeNodeProcess(const std::string& argv0, const std::vector<std::string>& node_flags) {
  std::vector<std::string> args = {argv0};
  args.insert(args.end(), node_flags.begin(), node_flags.end());
  // Test processes keep their own signal handlers (death tests, sanitizers) and their stdio as it is.
  auto result = node::InitializeOncePerProcess(args, {node::ProcessInitializationFlags::kNoDefaultSignalHandling,
                                                      node::ProcessInitializationFlags::kNoStdioInitialization,
                                                      node::ProcessInitializationFlags::kNoPrintHelpOrVersionOutput});
  for (const std::string& error : result->errors()) std::fprintf(stderr, "node: %s\n", error.c_str());
  // An early return counts as a failure here even with exit code 0, which is turned into 1.
  if (result->early_return() || !result->platform()) {
    std::fprintf(stderr, "node: initialisation failed with exit code %d\n", result->exit_code());
    std::exit(result->exit_code() ? result->exit_code() : 1);
  }
  Initialization() = std::move(result);
}

void ShutdownNodeProcess() {
  if (!Initialization()) return;
  node::TearDownOncePerProcess();
  Initialization().reset();
}

node::MultiIsolatePlatform* NodePlatform() { return Initialization() ? Initialization()->platform() : nullptr; }

}  // namespace node_embedding
