#pragma once

// The runtime's default font families per script, written into a page's engine settings before the page's
// own values (PagePreferences::OverrideWebkitPrefs).
//
// The defaults are built once per process from a table of preference names ("<family prefix>.<script code>")
// and localized font names, then copied into every settings record that asks.

#include "engine/content/common/web_preferences.h"

namespace browser {

// Sets, in each of the five families' maps of `prefs`, the default font of every script the defaults name;
// entries of other scripts stay.
void ApplyDefaultFontFamilies(content::WebPreferences* prefs);

// How many times the process built its defaults (once, after the first call).
int DefaultFontFamiliesBuildCountForTesting();

}  // namespace browser
