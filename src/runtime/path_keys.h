#pragma once

// The path-service keys that the runtime's path provider answers (src/runtime/path_provider.h). Every key can be
// overridden (base::PathService::Override); the application object's path setters do so for scripts.
//
//   key                   answer, when not overridden
//   DIR_USER_DATA         <app-data directory>/<application name>; the user-data-directory switch moves it
//   DIR_APPLICATION_DATA  <app-data directory>/<application name>, whatever DIR_USER_DATA says
//   DIR_APP_LOGS          <user data>/logs
//   DIR_SESSION_DATA      <user data> itself, not created: the base of every session's data and of the
//                         local-state file
//   DIR_APP_CACHE         <cache directory>/<application name>
//   DIR_CRASH_DUMPS       <user data>/crashlog: where crash reports go
//   DIR_ENGINE_STATE      <session data>/engine-state
//
// The app-data directory is base::DIR_APP_DATA ($XDG_CONFIG_HOME or ~/.config), the cache directory
// base::DIR_CACHE ($XDG_CACHE_HOME or ~/.cache). Every answer but DIR_SESSION_DATA is a directory that
// exists: the provider creates it when it is missing, and fails when it cannot.

namespace runtime {

enum PathKey {
  PATH_START = 11000,

  DIR_APPLICATION_DATA = PATH_START,  // 11000
  DIR_APP_LOGS,                       // 11001
  DIR_SESSION_DATA,                   // 11002
  DIR_APP_CACHE,                      // 11003
  DIR_CRASH_DUMPS,                    // 11004

  PATH_END,  // 11005, one past the provider's own range

  // Keys outside the range that the provider answers too (the engine asks for them by these numbers).
  DIR_USER_DATA = 1001,
  DIR_ENGINE_STATE = 1008,
};

// The sub-directories named above.
inline constexpr char kLogsDirectoryName[] = "logs";
inline constexpr char kCrashDumpsDirectoryName[] = "crashlog";
inline constexpr char kEngineStateDirectoryName[] = "engine-state";

}  // namespace runtime
