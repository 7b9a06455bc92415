#pragma once

// The main process's browsing profiles, in one ordered map that owns them; the process's root object
// (BrowserProcessObject) owns the one registry. A profile is made the first time its key is asked for and
// lives until the registry destroys every profile: at the end of the main loop, at the latest when the
// registry itself goes.
//
// Main thread only.

#include <map>
#include <memory>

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
  // The profile for `key`, made when there is none.
  SessionContext* FromKey(const SessionContext::Key& key);
  // Destroys every profile: all others in map order, the default profile (partition "", not in memory)
  // last, because the others may still refer to what it holds.
  void DestroyAllContexts();

 private:
  ContextMap contexts_;
};

}  // namespace browser
