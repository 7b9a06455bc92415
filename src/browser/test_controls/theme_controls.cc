/*
 * Turns one options object from a script test into a partial change of the simulated system theme,
 * gathered in a Change and handed over in a single call.
 */
#include "src/browser/test_controls/theme_controls.h"

#include <cstdint>
#include <optional>

#include "engine/ui/native_theme/native_theme_test_controls.h"
#include "src/binding/dictionary.h"

namespace test_controls {

namespace {

// An optional entry of `answers`: absent leaves the answer alone.
template <typename T, size_t kSize>
void Take(binding::Dictionary& answers, const char (&key)[kSize], std::optional<T>* out) {
  T value{};
  // A present false is stored as a value, so {darkColors: false} sets an answer while {} sets
  // none.
  if (answers.Get(key, &value)) *out = value;
}

void ChangeSystemTheme(v8::Isolate* isolate, v8::Local<v8::Object> answers_object) {
  binding::Dictionary answers(isolate, answers_object);
  ui::NativeThemeTestControls::Change change;
  Take(answers, "darkColors", &change.dark_colors);
  Take(answers, "forcedColors", &change.forced_colors);
  Take(answers, "reducedTransparency", &change.reduced_transparency);
  Take(answers, "invertedColors", &change.inverted_colors);
  int32_t contrast = 0;
  // The range check guards the cast to the enum: 3 is taken, while 4 or -1 is passed over without
  // an error.
  if (answers.Get("contrast", &contrast) && contrast >= 0 && contrast <= 3)
    change.contrast = static_cast<ui::NativeTheme::PreferredContrast>(contrast);
  ui::NativeThemeTestControls::ChangeSystemTheme(change);
}

}  // namespace

void AddThemeControls(binding::ModuleExports& members) { members.SetMethod("changeSystemTheme", &ChangeSystemTheme); }

}  // namespace test_controls
