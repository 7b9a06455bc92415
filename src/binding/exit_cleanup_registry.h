#pragma once

namespace binding {

// A native object that must not outlive the script environment. Every instance is listed from construction to
// destruction; when the environment is torn down, DoCleanup deletes whatever is still listed, newest first, so that
// objects created later (which may refer to earlier ones) go first.
class ExitCleanupRegistry {
 public:
  ExitCleanupRegistry();
  ExitCleanupRegistry(const ExitCleanupRegistry&) = delete;
  ExitCleanupRegistry& operator=(const ExitCleanupRegistry&) = delete;
  virtual ~ExitCleanupRegistry();

  // Deletes every listed object, newest first, including objects that register while the cleanup runs. Main
  // thread only.
  static void DoCleanup();
};

}  // namespace binding
