#pragma once

// A browsing profile: the storage, cookies and settings that a group of pages shares. Profiles are found by
// their partition name ("" is the default profile) and whether they live in memory only; the process's
// SessionContextRegistry makes and owns them.
//
// What profiles hold grows with the session module; today they carry their key, are the engine's browsing
// context of their pages and hold its per-profile services (content::BrowserContext), which go first when the
// profile goes. A profile on disk keeps its files in the user-data directory (the default profile) or in its
// "Partitions/<name>" folder there (bytes other than letters, digits, '-' and '_' written %XX).

#include <memory>
#include <string>
#include <utility>

#include "engine/base/files/file_path.h"
#include "engine/base/functional/callback.h"
#include "engine/content/browser/browser_context.h"
#include "engine/prefs/pref_service.h"
#include "src/browser/protocol/scheme_handler_registry.h"

namespace browser {

class SessionContext : public content::BrowserContext {
 public:
  // (partition name, in memory).
  using Key = std::pair<std::string, bool>;

  explicit SessionContext(Key key);
  SessionContext(const SessionContext&) = delete;
  SessionContext& operator=(const SessionContext&) = delete;
  ~SessionContext() override;

  const std::string& partition() const { return key_.first; }

  // content::BrowserContext:
  bool IsOffTheRecord() const override { return key_.second; }
  base::FilePath GetPath() const override;

  // The profile's preferences, made on first use: read from "Preferences" in its folder for a profile on disk,
  // kept in memory only otherwise. A profile on disk writes its changes within a second (on the worker pool);
  // CommitPrefs starts writing them now.
  prefs::PrefService* GetPrefs();
  void CommitPrefs();

  // The schemes scripts serve and override in this profile.
  SchemeHandlerRegistry* scheme_handlers() { return scheme_handlers_.get(); }

  // Runs when the profile is destroyed.
  void SetDestructionCallbackForTesting(base::OnceClosure callback) { destruction_callback_ = std::move(callback); }

 private:
  const Key key_;
  std::unique_ptr<prefs::PrefService> prefs_;
  const std::unique_ptr<SchemeHandlerRegistry> scheme_handlers_ = std::make_unique<SchemeHandlerRegistry>();
  base::OnceClosure destruction_callback_;
};

}  // namespace browser
