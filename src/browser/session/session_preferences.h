#pragma once

// The preload scripts a session gives every page of its profile, before the page's own: the list as the
// application last set it, relative paths included, kept as user data of the profile. Each new session of a
// profile starts with an empty list.
//
//   browser::SessionPreferences::AttachTo(context);
//   browser::SessionPreferences::Of(context)->set_preloads({base::FilePath("/app/preload.js")});
//   std::vector<base::FilePath> paths = browser::SessionPreferences::GetValidPreloads(context);
//
// Main thread only.

#include <vector>

#include "engine/base/files/file_path.h"
#include "engine/base/memory/supports_user_data.h"

namespace content {
class BrowserContext;
}

namespace browser {

class SessionPreferences : public base::SupportsUserData::Data {
 public:
  // A new, empty record on `context`, in place of the one before.
  static void AttachTo(content::BrowserContext* context);
  // Null before the first AttachTo.
  static SessionPreferences* Of(content::BrowserContext* context);
  // The absolute paths of the list, in order; each relative one is logged (error level) and left out.
  static std::vector<base::FilePath> GetValidPreloads(content::BrowserContext* context);

  SessionPreferences(const SessionPreferences&) = delete;
  SessionPreferences& operator=(const SessionPreferences&) = delete;
  ~SessionPreferences() override;

  const std::vector<base::FilePath>& preloads() const { return preloads_; }
  void set_preloads(std::vector<base::FilePath> preloads) { preloads_ = std::move(preloads); }

 private:
  SessionPreferences();

  std::vector<base::FilePath> preloads_;
};

}  // namespace browser
