#pragma once

// What every page's renderer takes from the system: languages, text rendering and the caret.

#include <string>
#include <string_view>
#include <vector>

namespace content {
struct RendererPreferences;
}

namespace browser {

// The application locale first, then every preferred language that differs from it, ','-joined.
std::string BuildAcceptLanguages(std::string_view application_locale, const std::vector<std::string>& preferred);

// Fills the languages (from `application_locale` and the user's preferred languages), the system's text
// rendering (asked once per process: anti-aliasing, hint style or none when hinting is off, auto-hinter,
// embedded bitmaps, sub-pixel order) and the caret's blink time (zero when it does not blink; left as it was
// when the system cannot say). Main thread only.
void ApplySystemRendererPreferences(std::string_view application_locale, content::RendererPreferences* prefs);

}  // namespace browser
