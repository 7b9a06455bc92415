/*
 * Keeps two process-wide themes and picks dark or light from the stored source before the system's
 * answer. Setting a source tells nobody; NotifyObservers is a separate call.
 */
#include "engine/ui/native_theme/native_theme.h"

#include "engine/base/memory/no_destructor.h"
#include "engine/base/task/main_thread.h"

namespace ui {

// static
NativeTheme* NativeTheme::GetInstanceForNativeUi() {
  static base::NoDestructor<NativeTheme> theme;
  return theme.get();
}

// static
NativeTheme* NativeTheme::GetInstanceForWeb() {
  static base::NoDestructor<NativeTheme> theme;
  return theme.get();
}

NativeTheme::NativeTheme() = default;

NativeTheme::~NativeTheme() = default;

void NativeTheme::NotifyObservers() {
  DCHECK_ON_MAIN_THREAD();
  for (NativeThemeObserver& observer : observers_) observer.OnNativeThemeUpdated(this);
}

bool NativeTheme::ShouldUseDarkColors() const {
  switch (theme_source_) {
    case static_cast<int32_t>(ThemeSource::kForcedDark):
      return true;
    case static_cast<int32_t>(ThemeSource::kForcedLight):
      return false;
    // The switch works on the raw integer, so a stored 7 lands here just as kSystem does.
    default:
      return system_.dark_colors;
  }
}

}  // namespace ui
