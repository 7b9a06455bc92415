#pragma once

// The controls of the simulated system theme, for tests (test builds only). A change of the system's answers
// reaches both themes at once, as a real change of the desktop's settings would: each theme whose answers
// changed tells its observers; one whose answers stay the same says nothing.

#include <cstdint>
#include <optional>

#include "engine/ui/native_theme/native_theme.h"

namespace ui {

class NativeThemeTestControls {
 public:
  // The answers to change; those left empty keep their values.
  struct Change {
    std::optional<bool> dark_colors;
    std::optional<bool> forced_colors;
    std::optional<bool> reduced_transparency;
    std::optional<NativeTheme::PreferredContrast> contrast;
    std::optional<bool> inverted_colors;
  };

  static void ChangeSystemTheme(const Change& change);

  // A theme source no script can write, to see how the themes read it.
  static void SetRawThemeSource(NativeTheme* theme, int32_t source) { theme->theme_source_ = source; }

  // Back to the start: the system's defaults and the sources at kSystem, without telling anyone.
  static void Reset();
};

}  // namespace ui
