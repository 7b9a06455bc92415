/*
 * Readies the database directory, then blocks the calling thread on the watched-client state that
 * ClientProcessWatcher updates from Start and its watching thread.
 */
#include "engine/crash/crash_handler_main.h"

#include "engine/base/files/file_util.h"
#include "engine/base/logging.h"
#include "engine/crash/handler_clients.h"

namespace crash {

int RunCrashHandlerMain(const base::CommandLine& /*command_line*/, const base::FilePath& database_path,
                        std::string_view /*process_type_switch*/, std::string_view database_path_switch) {
  if (database_path.empty()) {
    LOG(ERROR) << "crash handler: no database path (--" << database_path_switch << "=)";
    return 1;
  }
  if (!base::CreateDirectory(database_path)) {
    PLOG(ERROR) << "crash handler: cannot create " << database_path.value();
    return 1;
  }
  // Start watchers before this point: with none registered the wait ends at once and the handler
  // returns 0.
  internal::WaitUntilNoWatchedClients();
  return 0;
}

}  // namespace crash
