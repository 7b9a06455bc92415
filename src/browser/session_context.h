#pragma once

// A browsing profile: the storage, cookies and settings that a group of pages shares. Profiles are found by
// their partition name ("" is the default profile) and whether they live in memory only; the process's
// SessionContextRegistry makes and owns them.
//
// What profiles hold grows with the session module; today they carry their key.

#include <memory>
#include <string>
#include <utility>

#include "engine/base/functional/callback.h"

namespace browser {

class SessionContext {
 public:
  // (partition name, in memory).
  using Key = std::pair<std::string, bool>;

  explicit SessionContext(Key key);
  SessionContext(const SessionContext&) = delete;
  SessionContext& operator=(const SessionContext&) = delete;
  ~SessionContext();

  const std::string& partition() const { return key_.first; }
  bool IsOffTheRecord() const { return key_.second; }

  // Runs when the profile is destroyed.
  void SetDestructionCallbackForTesting(base::OnceClosure callback) { destruction_callback_ = std::move(callback); }

 private:
  const Key key_;
  base::OnceClosure destruction_callback_;
};

}  // namespace browser
