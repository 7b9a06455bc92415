/*
 * Spreads declared privileges two ways: into the scheme lists of the running process, and into
 * static per-switch lists that become command-line switches. GrantSchemePrivileges takes the
 * records through RegisterInThisProcess and SwitchLists(), then writes out the lists that are not
 * empty. The static lists keep growing from call to call, and SchemesMarkedStandard reads one of
 * them by its position. IsDeclarableScheme is the check a caller makes first; granting does not
 * repeat it.
 */
#include "src/browser/protocol/privileged_schemes.h"

#include <array>
#include <utility>

#include "engine/base/memory/no_destructor.h"
#include "engine/base/process/command_line.h"
#include "engine/base/strings/string_util.h"
#include "engine/base/task/main_thread.h"
#include "engine/content/browser/child_process_security_policy.h"
#include "engine/content/common/content_switches.h"
#include "engine/content/common/scheme_registry.h"
#include "src/runtime/scheme_privilege_switches.h"

namespace browser {
namespace {

// One list per switch, in the order the switches are appended.
struct SwitchList {
  const char* switch_name;
  bool SchemePrivileges::*privilege;
  std::vector<std::string> schemes;
};

// Where the standard schemes' list is in SwitchLists().
constexpr size_t kStandardList = 5;

// The row order is tied to kStandardList: index 5 must stay the standard row, or
// SchemesMarkedStandard returns another privilege's schemes.
std::array<SwitchList, 8>& SwitchLists() {
  static base::NoDestructor<std::array<SwitchList, 8>> lists(std::array<SwitchList, 8>{{
      {runtime::kTrustworthySchemesSwitch, &SchemePrivileges::trustworthy, {}},
      {runtime::kCspExemptSchemesSwitch, &SchemePrivileges::bypass_csp, {}},
      {runtime::kCorsSchemesSwitch, &SchemePrivileges::cors_enabled, {}},
      {runtime::kFetchSchemesSwitch, &SchemePrivileges::support_fetch_api, {}},
      {runtime::kWorkerSchemesSwitch, &SchemePrivileges::worker_capable, {}},
      {runtime::kStandardSchemesSwitch, &SchemePrivileges::standard, {}},
      {runtime::kStreamingSchemesSwitch, &SchemePrivileges::stream, {}},
      {runtime::kCodeCacheSchemesSwitch, &SchemePrivileges::code_cache, {}},
  }});
  return *lists;
}

void RegisterInThisProcess(const SchemePrivileges& record) {
  content::SchemeRegistry* registry = content::SchemeRegistry::Get();
  if (registry && !registry->IsLocked()) {
    content::ContentSchemes& schemes = registry->MutableSchemes();
    // Fetch support, streaming and code cache have no list here; they travel by switch alone.
    const std::pair<bool, std::vector<std::string>*> lists[] = {
        {record.standard, &schemes.standard_schemes},
        {record.trustworthy, &schemes.secure_schemes},
        {record.bypass_csp, &schemes.csp_bypassing_schemes},
        {record.cors_enabled, &schemes.cors_enabled_schemes},
        {record.worker_capable, &schemes.service_worker_schemes},
    };
    for (const auto& [granted, list] : lists) {
      if (granted) list->push_back(record.scheme);
    }
  }
  // Outside the lock check: a standard scheme is registered here even when the lists above can no
  // longer change.
  if (record.standard) content::ChildProcessSecurityPolicy::GetInstance()->RegisterWebSafeScheme(record.scheme);
}

}  // namespace

bool IsDeclarableScheme(std::string_view scheme) {
  const auto is_lower = [](char c) { return c >= 'a' && c <= 'z'; };
  // Emptiness is tested before front() is read. "app+v1" passes, while "1app" and "App" fail on
  // the first character.
  if (scheme.empty() || !is_lower(scheme.front())) return false;
  for (char c : scheme) {
    if (!is_lower(c) && !base::IsAsciiDigit(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

void GrantSchemePrivileges(const std::vector<SchemePrivileges>& declarations) {
  DCHECK_ON_MAIN_THREAD();
  for (const SchemePrivileges& record : declarations) {
    RegisterInThisProcess(record);
    for (SwitchList& list : SwitchLists()) {
      if (record.*list.privilege) list.schemes.push_back(record.scheme);
    }
  }
  base::CommandLine* command_line = base::CommandLine::ForCurrentProcess();
  for (const SwitchList& list : SwitchLists()) {
    if (list.schemes.empty()) continue;
    // The whole list is written each time: when "app" and then "media" are declared standard in
    // two calls, the second appends "app,media". The separator is a single char with no
    // terminator, hence the explicit length 1.
    command_line->AppendSwitchASCII(
        list.switch_name, base::JoinString(list.schemes, std::string_view(&content::kSchemeListSeparator, 1)));
  }
}

// This is the live list: later declarations make it grow, so iterators into it do not outlast the
// next one.
const std::vector<std::string>& SchemesMarkedStandard() { return SwitchLists()[kStandardList].schemes; }

}  // namespace browser
