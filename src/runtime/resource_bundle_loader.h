#pragma once

// Loads the process's resources: the localized strings of the application's locale and the runtime's own
// resource pack.

#include <string>

namespace runtime {

// The application's locale ("--lang=fr"); without it the system's locale applies.
inline constexpr char kLangSwitch[] = "lang";
// The runtime's resource pack, in the assets directory (base::DIR_ASSETS, beside the executable). Optional:
// without it the runtime's resources read as missing.
inline constexpr char kResourcePackFileName[] = "resource.json";

// Sets up the shared resource bundle for `locale` (see ui::ResourceBundle for the fallbacks) and adds the
// runtime's resource pack; returns the locale whose strings were loaded. Once per process: the main process
// before its threads start, child processes that show localized text before their sandbox starts.
std::string LoadResourceBundle(const std::string& locale);

}  // namespace runtime
