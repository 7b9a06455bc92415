/*
 * Keeps one process-wide settings value behind a mutex; setting replaces it whole, and getting
 * returns a copy, so no caller sees a half-written value or holds a reference past the lock.
 */
#include "engine/net/http_auth_preferences.h"

#include <mutex>
#include <utility>

namespace net {
namespace {

std::mutex& PreferencesLock() {
  static std::mutex lock;
  return lock;
}

HttpAuthPreferences& Preferences() {
  static HttpAuthPreferences preferences;
  return preferences;
}

}  // namespace

void SetHttpAuthPreferences(HttpAuthPreferences preferences) {
  std::lock_guard<std::mutex> hold(PreferencesLock());
  Preferences() = std::move(preferences);
}

HttpAuthPreferences GetHttpAuthPreferences() {
  std::lock_guard<std::mutex> hold(PreferencesLock());
  return Preferences();
}

}  // namespace net
