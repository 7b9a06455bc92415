#pragma once

// The native-theme module: which colours the system asks for (dark or light, forced colours and three further
// preferences), the theme source that forces the process into dark or light colours or hands the choice back
// to the system, and an event whenever the theme changes. The state lives in the toolkit's two process-wide
// themes (ui::NativeTheme): the object reads the native-UI theme, writes the source into both and observes the
// native-UI theme, so a forced source outlives the object.
//
// Main thread only. The update event never comes from inside the theme's notification (which runs inside the
// setter when a source flips the answer): the notification posts it to the UI thread, bound to a weak pointer.

#include <v8.h>

#include <string_view>

#include "engine/base/memory/weak_ptr.h"
#include "engine/gin/object_template_builder.h"
#include "engine/gin/wrappable.h"
#include "engine/ui/native_theme/native_theme.h"
#include "engine/ui/native_theme/native_theme_observer.h"

namespace api {

inline constexpr char kNativeThemeExportName[] = "nativeTheme";
inline constexpr char kNativeThemeTypeName[] = "NativeTheme";
inline constexpr char kNativeThemeUpdatedEvent[] = "updated";
// The theme sources as scripts write them.
inline constexpr char kThemeSourceSystem[] = "system";
inline constexpr char kThemeSourceDark[] = "dark";
inline constexpr char kThemeSourceLight[] = "light";
// The properties whose names have their lengths fixed from outside.
inline constexpr char kReducedTransparencyProperty[] = "prefersReducedTransparency";
inline constexpr char kIncreasedContrastProperty[] = "shouldUseIncreasedContrast";
inline constexpr char kInvertedColorsProperty[] = "prefersInvertedColorScheme";

void InitializeNativeThemeModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                                 v8::Local<v8::Context> context, void* priv);

class NativeTheme : public gin::Wrappable<NativeTheme>, public ui::NativeThemeObserver {
 public:
  static gin::WrapperInfo kWrapperInfo;

  // The object with its wrapper, which owns it; null when no wrapper can be made.
  static NativeTheme* Create(v8::Isolate* isolate);

  NativeTheme(const NativeTheme&) = delete;
  NativeTheme& operator=(const NativeTheme&) = delete;

  // The properties, in binding order.
  bool IsDark() const { return ui_theme_->ShouldUseDarkColors(); }
  std::string_view ReadThemeSource() const;
  void WriteThemeSource(ui::NativeTheme::ThemeSource source);
  bool PrefersReducedTransparency() const { return ui_theme_->PrefersReducedTransparency(); }
  bool ShouldUseIncreasedContrast() const {
    return ui_theme_->GetPreferredContrast() == ui::NativeTheme::PreferredContrast::kMore;
  }
  bool InForcedColorsMode() const { return ui_theme_->InForcedColorsMode(); }
  bool PrefersInvertedColors() const { return ui_theme_->PrefersInvertedColors(); }

  // gin::WrappableBase:
  gin::ObjectTemplateBuilder GetObjectTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override { return kNativeThemeTypeName; }

  // ui::NativeThemeObserver:
  void OnNativeThemeUpdated(ui::NativeTheme* observed_theme) override;

 private:
  explicit NativeTheme(v8::Isolate* isolate);
  ~NativeTheme() override;

  void EmitUpdated();

  v8::Isolate* const isolate_;
  ui::NativeTheme* ui_theme_;
  ui::NativeTheme* web_theme_;

  base::WeakPtrFactory<NativeTheme> weak_factory_{this};
};

}  // namespace api
