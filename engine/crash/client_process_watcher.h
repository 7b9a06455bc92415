#pragma once

// Watches the crash handler's client process from inside the handler process. While a started watcher's
// client runs, the handler's main (RunCrashHandlerMain) stays; once the client has ended, or the watcher is
// released, the handler no longer waits for it.
//
//   crash::ClientProcessWatcher watcher;
//   if (watcher.Initialize(client)) watcher.Start();
//   int result = crash::RunCrashHandlerMain(...);
//   if (result != 0) watcher.Release();

#include <thread>

#include "engine/base/process/process.h"

namespace crash {

class ClientProcessWatcher {
 public:
  ClientProcessWatcher() = default;
  ClientProcessWatcher(const ClientProcessWatcher&) = delete;
  ClientProcessWatcher& operator=(const ClientProcessWatcher&) = delete;
  // Releases the watcher when it is still watching.
  ~ClientProcessWatcher();

  // Takes a handle of its own on `client` (the caller may close its handle afterwards). False when the
  // process cannot be watched: an invalid handle, this process itself, or a process that no longer exists.
  // Once only.
  bool Initialize(const base::Process& client);

  // Makes the handler wait for the client and watches for its end on a thread of its own. Once only, after
  // a successful Initialize.
  void Start();

  // Stops watching now: the handler no longer waits for this client, whether or not it has ended.
  void Release();

 private:
  void Watch();

  // The client's pid file descriptor: readable once the client has ended.
  int client_fd_ = -1;
  // Readable once Release asks the watching thread to stop.
  int release_fd_ = -1;
  std::thread thread_;
};

}  // namespace crash
