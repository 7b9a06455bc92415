/*
 * Edits the simulated system's answers in both themes, one after the other, and notifies only
 * where something differs.
 */
#include "engine/ui/native_theme/native_theme_test_controls.h"

namespace ui {

// static
void NativeThemeTestControls::ChangeSystemTheme(const Change& change) {
  for (NativeTheme* theme : {NativeTheme::GetInstanceForNativeUi(), NativeTheme::GetInstanceForWeb()}) {
    // Edited as a copy, so the old answers remain for the comparison below.
    NativeTheme::SystemAnswers answers = theme->system_;
    if (change.dark_colors) answers.dark_colors = *change.dark_colors;
    if (change.forced_colors) answers.forced_colors = *change.forced_colors;
    if (change.reduced_transparency) answers.reduced_transparency = *change.reduced_transparency;
    if (change.contrast) answers.contrast = *change.contrast;
    if (change.inverted_colors) answers.inverted_colors = *change.inverted_colors;
    if (answers == theme->system_) continue;
    // Stored before notifying, so observers read the new answers. The native UI theme's observers
    // run before the web theme is updated.
    theme->system_ = answers;
    theme->NotifyObservers();
  }
}

// static
void NativeThemeTestControls::Reset() {
  for (NativeTheme* theme : {NativeTheme::GetInstanceForNativeUi(), NativeTheme::GetInstanceForWeb()}) {
    theme->system_ = NativeTheme::SystemAnswers();
    theme->set_theme_source(NativeTheme::ThemeSource::kSystem);
  }
}

}  // namespace ui
