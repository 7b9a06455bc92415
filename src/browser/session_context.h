#pragma once

// A browsing profile: the storage, cookies and settings that a group of pages shares. Profiles are found by
// their partition name ("" is the default profile) and whether they live in memory only; the process keeps
// them in one ordered map that owns them.
//
// What profiles hold grows with the session module; today they carry their key.

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "engine/base/functional/callback.h"

namespace browser {

class SessionContext {
 public:
  // (partition name, in memory).
  using Key = std::pair<std::string, bool>;
  using ContextMap = std::map<Key, std::unique_ptr<SessionContext>>;

  explicit SessionContext(Key key);
  SessionContext(const SessionContext&) = delete;
  SessionContext& operator=(const SessionContext&) = delete;
  ~SessionContext();

  // The process's profiles. Main thread.
  static ContextMap& GetAllContexts();
  // The profile for `key`, made when there is none.
  static SessionContext* FromKey(const Key& key);
  // Destroys every profile: all others in map order, the default profile (partition "", not in memory)
  // last, because the others may still refer to what it holds.
  static void DestroyAllContexts();

  const std::string& partition() const { return key_.first; }
  bool IsOffTheRecord() const { return key_.second; }

  // Runs when the profile is destroyed.
  void SetDestructionCallbackForTesting(base::OnceClosure callback) { destruction_callback_ = std::move(callback); }

 private:
  const Key key_;
  base::OnceClosure destruction_callback_;
};

}  // namespace browser
