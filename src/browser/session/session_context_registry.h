#pragma once

// The main process's browsing profiles, in one ordered map that owns them; the process's root object
// (BrowserProcessObject) owns the one registry. A profile is made the first time its key is asked for, with
// the options of that first request, and lives until the registry destroys every profile: at the end of the
// main loop, at the latest when the registry itself goes.
//
// Main thread only.

#include <map>
#include <memory>
#include <string>

#include "engine/base/files/file_path.h"
#include "engine/base/values/values.h"
#include "src/browser/session/session_context.h"

namespace browser {

class SessionContextRegistry {
 public:
  using ContextMap = std::map<SessionContext::Key, std::unique_ptr<SessionContext>>;

  SessionContextRegistry();
  SessionContextRegistry(const SessionContextRegistry&) = delete;
  SessionContextRegistry& operator=(const SessionContextRegistry&) = delete;
  // Destroys the profiles that are still there, as DestroyAllContexts does.
  ~SessionContextRegistry();

  // Every profile, by key.
  const ContextMap& GetAllContexts() const { return contexts_; }
  // The profile for `key`, made with `options` when there is none.
  SessionContext* FromKey(const SessionContext::Key& key, const base::Value::Dict& options = {});
  // A partition's profile: the empty name on disk is the default profile.
  SessionContext* From(const std::string& partition, bool in_memory, const base::Value::Dict& options = {}) {
    return FromKey(SessionContext::Key::ForPartition(partition, in_memory), options);
  }
  // The profile whose folder `path` (absolute) names, the folder made when missing: a path that leads to the
  // session-data folder or to a partition's folder there (through links, "..", a trailing '/') is that
  // profile's, any other folder a profile of its own, so that no folder gets two profiles. Null when the
  // folder cannot be made.
  SessionContext* ForDirectory(const base::FilePath& path, const base::Value::Dict& options = {});

  // Destroys every profile: all others in map order, the default profile (partition "", on disk) last,
  // because the others may still refer to what it holds.
  void DestroyAllContexts();

 private:
  ContextMap contexts_;
};

}  // namespace browser
