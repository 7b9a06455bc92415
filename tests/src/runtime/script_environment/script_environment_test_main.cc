// main() of the script-environment tests: brings the main process's script side up once, runs the tests,
// and takes it down in the main process's order.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/logging.h"
#include "engine/base/process/command_line.h"
#include "src/archive/api/builtin_modules.h"
#include "src/runtime/builtin_module_registration.h"
#include "tests/src/runtime/script_environment/process_under_test.h"

namespace runtime {

ProcessUnderTest& Process() {
  static ProcessUnderTest process;
  return process;
}

namespace {

// The main process's init script is not built in yet: its absence is expected here and kept out of the output.
bool DropMissingInitScript(logging::LogSeverity, const char*, int, const std::string& message) {
  return message.find("kestrane/js2c/browser_init") != std::string::npos;
}

}  // namespace

}  // namespace runtime

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  base::CommandLine::Init(argc, argv);
  // The bootstrap installs the archive support, which needs the archive module.
  runtime::AddBuiltinModuleList(api::ArchiveBuiltinModules());
  runtime::ProcessUnderTest& process = runtime::Process();
  process.executor = std::make_unique<base::SingleThreadTaskExecutor>();
  process.integration = std::make_unique<runtime::ScriptRuntimeIntegration>(runtime::ScriptRuntimeKind::kBrowser);
  process.script_environment =
      std::make_unique<runtime::ScriptEnvironment>(process.integration->loop(), /*log_near_heap_limit=*/false);
  v8::Isolate* isolate = process.script_environment->isolate();
  {
    v8::HandleScope scope(isolate);
    v8::Local<v8::Context> context = isolate->GetCurrentContext();
    process.integration->Initialize(context);
    process.environment =
        process.integration->CreateEnvironmentWithArgs(context, process.script_environment->platform(), {argv[0]}, {});
    logging::SetLogMessageHandler(&runtime::DropMissingInitScript);
    process.integration->LoadEnvironment(process.environment.get());
    logging::SetLogMessageHandler(nullptr);
  }

  int result = RUN_ALL_TESTS();

  if (process.environment) {
    node::Stop(process.environment.get());
    process.environment.reset();
  }
  process.script_environment.reset();
  process.integration.reset();
  process.executor.reset();
  v8::V8::Dispose();
  v8::V8::DisposePlatform();
  node::TearDownOncePerProcess();
  return result;
}
