/*
 * Runs the crash handler's main function, with a watcher on the client process beside it when the
 * client data names one that can be opened.
 */
#include "src/app/crash_handler_entry.h"

#include <memory>
#include <optional>

#include "engine/base/files/file_path.h"
#include "engine/base/process/process.h"
#include "engine/crash/client_data.h"
#include "engine/crash/client_process_watcher.h"
#include "engine/crash/crash_handler_main.h"
#include "src/runtime/process_type_switch.h"

namespace app {

int RunCrashHandlerProcess(const base::CommandLine& command_line) {
  // Declared out here so that the watcher outlives the block below and stays alive while the
  // handler's main function runs.
  std::unique_ptr<crash::ClientProcessWatcher> watcher;
  if (std::optional<crash::ClientData> client_data =
          crash::ClientData::FromSwitchValue(command_line.GetSwitchValueASCII(kCrashClientDataSwitch))) {
    base::Process client(client_data->client_process_id);
    if (client.IsValid()) {
      watcher = std::make_unique<crash::ClientProcessWatcher>();
      // The watcher takes a handle of its own; ours is closed when `client` goes.
      if (watcher->Initialize(client)) watcher->Start();
    }
  }

  const base::FilePath database_path = command_line.GetSwitchValuePath(kCrashDatabasePathSwitch);
  const int result =
      crash::RunCrashHandlerMain(command_line, database_path, runtime::kProcessTypeSwitch, kCrashDatabasePathSwitch);
  // Only a failed run releases the watcher explicitly; after a result of 0 its destructor runs on
  // return.
  if (result != 0 && watcher) watcher->Release();
  return result;
}

}  // namespace app
