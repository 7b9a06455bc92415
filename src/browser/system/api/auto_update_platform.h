#pragma once

// The platform updater behind the auto-updater object: a few process-wide operations and the one delegate
// through which it reports. Here the platform updater is the module's script side
// (lib/browser/api/auto_updater.js), which checks the feed, downloads and verifies the archive itself and
// reports through the delegate like any platform updater; the native operations do nothing of their own, and
// the install step runs the handler the script side gave. Main thread only.

#include <string>

#include "engine/base/functional/callback.h"
#include "engine/base/time.h"

namespace api {

class AutoUpdateDelegate {
 public:
  virtual void OnError(const std::string& message) = 0;
  virtual void OnErrorWithCode(const std::string& message, int32_t code, const std::string& domain) = 0;
  virtual void OnCheckingForUpdate() = 0;
  virtual void OnUpdateAvailable() = 0;
  virtual void OnUpdateNotAvailable() = 0;
  virtual void OnUpdateDownloaded(const std::string& release_notes, const std::string& release_name,
                                  base::Time release_date, const std::string& update_url) = 0;

 protected:
  virtual ~AutoUpdateDelegate() = default;
};

class AutoUpdatePlatform {
 public:
  AutoUpdatePlatform() = delete;

  // The latest updater; null clears the slot.
  static void SetDelegate(AutoUpdateDelegate* delegate);
  static AutoUpdateDelegate* GetDelegate();

  // The native side checks nothing and knows no source: the script side does both.
  static void CheckNow() {}
  static std::string GetSourceUrl() { return std::string(); }
  static void SetSource() {}

  // Runs the install handler, once per handler given; nothing without one.
  static void ApplyUpdate();
  static void SetApplyUpdateHandler(base::OnceClosure handler);
};

}  // namespace api
