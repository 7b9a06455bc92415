#pragma once

#include "engine/base/checked_observer.h"

namespace ui {

class NativeTheme;

class NativeThemeObserver : public base::CheckedObserver {
 public:
  // Called from inside the change, on the thread that made it.
  virtual void OnNativeThemeUpdated(NativeTheme* observed_theme) = 0;

 protected:
  ~NativeThemeObserver() override = default;
};

}  // namespace ui
