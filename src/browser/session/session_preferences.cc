/*
 * Keeps the preload list as user data of a profile under one fixed key and filters it on reading:
 * relative paths stay stored and are dropped only in what GetValidPreloads returns.
 */
#include "src/browser/session/session_preferences.h"

#include <memory>

#include "engine/base/logging.h"
#include "engine/base/task/main_thread.h"
#include "engine/content/browser/browser_context.h"

namespace browser {
namespace {

// The address of this object is the key and its value is never read, so attaching and looking up
// must both use this one.
const int kSessionPreferencesKey = 0;

}  // namespace

SessionPreferences::SessionPreferences() = default;

SessionPreferences::~SessionPreferences() = default;

// static
void SessionPreferences::AttachTo(content::BrowserContext* context) {
  DCHECK_ON_MAIN_THREAD();
  // Plain new, because std::make_unique cannot reach the private constructor.
  context->SetUserData(&kSessionPreferencesKey, std::unique_ptr<SessionPreferences>(new SessionPreferences()));
}

// static
SessionPreferences* SessionPreferences::Of(content::BrowserContext* context) {
  return static_cast<SessionPreferences*>(context->GetUserData(&kSessionPreferencesKey));
}

// static
std::vector<base::FilePath> SessionPreferences::GetValidPreloads(content::BrowserContext* context) {
  DCHECK_ON_MAIN_THREAD();
  std::vector<base::FilePath> valid;
  SessionPreferences* record = Of(context);
  if (!record) return valid;
  for (const base::FilePath& path : record->preloads_) {
    if (path.IsAbsolute()) {
      valid.push_back(path);
    } else {
      LOG(ERROR) << "A preload script must have an absolute path: " << path.value();
    }
  }
  return valid;
}

}  // namespace browser
