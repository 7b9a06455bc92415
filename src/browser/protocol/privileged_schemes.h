#pragma once

// Custom schemes that the main script declares, before the application is ready, to be treated like built-in
// ones: parsed with a host (standard), secure, exempt from content security policy, allowed service workers,
// fetched by pages, read across origins (CORS), streamed, given a code cache. A declaration registers its
// schemes with this process's scheme lists at once and reaches every child process through the eight
// privilege switches (src/runtime/scheme_privilege_switches.h), which this process appends to its own command
// line: each lists every scheme declared so far with that privilege, so a later declaration never takes an
// earlier one's privileges away from the children started after it.
//
// Main thread only.

#include <string>
#include <string_view>
#include <vector>

namespace browser {

struct SchemePrivileges {
  std::string scheme;
  bool standard = false;
  bool trustworthy = false;
  bool bypass_csp = false;
  bool worker_capable = false;
  bool support_fetch_api = false;
  bool cors_enabled = false;
  bool stream = false;
  bool code_cache = false;
};

// A lower-case URL scheme: a letter, then letters, digits, '+', '-' and '.'. Nothing else may reach the
// switches, whose lists are joined with ','.
bool IsDeclarableScheme(std::string_view scheme);

// Applies the records in order; the caller has checked them.
void GrantSchemePrivileges(const std::vector<SchemePrivileges>& declarations);

// Every scheme declared standard, in declaration order.
const std::vector<std::string>& SchemesMarkedStandard();

}  // namespace browser
