#pragma once

// The toolkit's native themes: what the system asks of the application's colours. The process has two, one for
// its own UI and one for web content; a theme source forces a theme to dark or light colours or hands the
// choice back to the system. With no desktop to ask here the system's answers are simulated: light colours, no
// forced colours, no preferences, until the test-build controls (NativeThemeTestControls) change them.
//
//   ui::NativeTheme* theme = ui::NativeTheme::GetInstanceForNativeUi();
//   theme->AddObserver(this);
//   theme->set_theme_source(ui::NativeTheme::ThemeSource::kForcedDark);
//   if (theme->ShouldUseDarkColors()) ...
//
// The instances live for the process. Main thread only; NotifyObservers tells the observers synchronously.

#include <cstdint>

#include "engine/base/memory/no_destructor.h"
#include "engine/base/observer_list.h"
#include "engine/ui/native_theme/native_theme_observer.h"

namespace ui {

class NativeThemeTestControls;

class NativeTheme {
 public:
  enum class ThemeSource : int32_t { kSystem = 0, kForcedDark = 1, kForcedLight = 2 };
  // The contrast the user prefers.
  enum class PreferredContrast : int32_t { kNoPreference = 0, kMore = 1, kLess = 2, kCustom = 3 };

  static NativeTheme* GetInstanceForNativeUi();
  static NativeTheme* GetInstanceForWeb();

  NativeTheme(const NativeTheme&) = delete;
  NativeTheme& operator=(const NativeTheme&) = delete;

  void AddObserver(NativeThemeObserver* observer) { observers_.AddObserver(observer); }
  void RemoveObserver(NativeThemeObserver* observer) { observers_.RemoveObserver(observer); }
  void NotifyObservers();

  // As stored: a value that is none of the three reads as it is.
  int32_t theme_source() const { return theme_source_; }
  void set_theme_source(ThemeSource source) { theme_source_ = static_cast<int32_t>(source); }

  // The system's answer under kSystem (and any value that is not a forced source), else the forced one.
  bool ShouldUseDarkColors() const;
  bool PrefersReducedTransparency() const { return system_.reduced_transparency; }
  PreferredContrast GetPreferredContrast() const { return system_.contrast; }
  bool InForcedColorsMode() const { return system_.forced_colors; }
  bool PrefersInvertedColors() const { return system_.inverted_colors; }

 private:
  friend class NativeThemeTestControls;
  friend class base::NoDestructor<NativeTheme>;

  // What the (simulated) system says.
  struct SystemAnswers {
    bool dark_colors = false;
    bool forced_colors = false;
    bool reduced_transparency = false;
    PreferredContrast contrast = PreferredContrast::kNoPreference;
    bool inverted_colors = false;

    bool operator==(const SystemAnswers&) const = default;
  };

  NativeTheme();
  ~NativeTheme();

  int32_t theme_source_ = static_cast<int32_t>(ThemeSource::kSystem);
  SystemAnswers system_;
  base::ObserverList<NativeThemeObserver> observers_;
};

}  // namespace ui
