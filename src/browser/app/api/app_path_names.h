#pragma once

// The names that the app object's path getter and setter take, each standing for a key of the path service
// (the base library's keys and the runtime's own). docs/api.md lists what each names on Linux.

#include <array>
#include <string_view>

#include "engine/base/files/base_paths.h"
#include "src/binding/lookup_enum_by_name.h"
#include "src/runtime/path_keys.h"

namespace api {

// Sorted by name, byte by byte.
inline constexpr std::array<binding::EnumNameEntry, 19> kAppPathNames = {{
    binding::EnumName("appCache", runtime::DIR_APP_CACHE),
    binding::EnumName("appData", base::DIR_APP_DATA),
    binding::EnumName("assets", base::DIR_ASSETS),
    binding::EnumName("cache", base::DIR_CACHE),
    binding::EnumName("crashDumps", runtime::DIR_CRASH_DUMPS),
    binding::EnumName("desktop", base::DIR_USER_DESKTOP),
    binding::EnumName("documents", base::DIR_USER_DOCUMENTS),
    binding::EnumName("downloads", base::DIR_DEFAULT_DOWNLOADS),
    binding::EnumName("engineState", runtime::DIR_ENGINE_STATE),
    binding::EnumName("exe", base::FILE_EXE),
    binding::EnumName("exeDir", base::DIR_EXE),
    binding::EnumName("home", base::DIR_HOME),
    binding::EnumName("logs", runtime::DIR_APP_LOGS),
    binding::EnumName("music", base::DIR_USER_MUSIC),
    binding::EnumName("pictures", base::DIR_USER_PICTURES),
    binding::EnumName("sessionData", runtime::DIR_SESSION_DATA),
    binding::EnumName("temp", base::DIR_TEMP),
    binding::EnumName("userData", runtime::DIR_USER_DATA),
    binding::EnumName("videos", base::DIR_USER_VIDEOS),
}};
static_assert(binding::IsSortedByName(kAppPathNames));

// The path-service key of `name` (exact match only), or -1.
inline int AppPathKeyForName(std::string_view name) {
  const binding::EnumNameEntry* entry = binding::FindEnumEntry(kAppPathNames, name);
  return entry ? entry->value : -1;
}

}  // namespace api
