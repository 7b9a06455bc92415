/*
 * Holds one process-wide resolver configuration and checks DNS-over-HTTPS server templates. The
 * setter and getter copy the whole struct under one mutex, so no caller keeps a reference into the
 * shared state. The template parser does not touch that state; its results go into a configuration
 * only when a caller puts them there.
 */
#include "engine/net/stub_resolver_config.h"

#include <mutex>

#include "engine/base/memory/no_destructor.h"
#include "engine/net/url.h"

namespace net {

namespace {

struct ConfigState {
  std::mutex lock;
  // Empty until the first set, which is how the getter knows to build defaults.
  std::optional<StubResolverConfig> config;
};

ConfigState& State() {
  static base::NoDestructor<ConfigState> state;
  return *state;
}

}  // namespace

std::optional<DohServer> ParseDohServerTemplate(std::string_view server_template) {
  // The URL with its expressions taken out; the variables each expression names.
  std::string url;
  bool has_dns_variable = false;
  size_t i = 0;
  while (i < server_template.size()) {
    char c = server_template[i];
    // A matched closing brace is skipped along with its expression, so one met here has no opening
    // brace.
    if (c == '}') return std::nullopt;
    if (c != '{') {
      url += c;
      ++i;
      continue;
    }
    size_t close = server_template.find('}', i);
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view expression = server_template.substr(i + 1, close - i - 1);
    if (expression.find('{') != std::string_view::npos) return std::nullopt;
    // An operator of the form-style and simple expansions, then the variable list.
    if (!expression.empty() && (expression[0] == '?' || expression[0] == '&')) expression.remove_prefix(1);
    // {dns}, {?dns} and {&dns} pass; {} and {?dns,x} are refused.
    if (expression != "dns") return std::nullopt;
    has_dns_variable = true;
    i = close + 1;
  }
  Url parsed(url);
  if (!parsed.is_valid() || !parsed.SchemeIs("https") || parsed.host().empty()) return std::nullopt;
  return DohServer{std::string(server_template), !has_dns_variable};
}

void SetStubResolverConfig(const StubResolverConfig& config) {
  ConfigState& state = State();
  std::lock_guard guard(state.lock);
  state.config = config;
}

StubResolverConfig GetStubResolverConfig() {
  ConfigState& state = State();
  std::lock_guard guard(state.lock);
  if (state.config) return *state.config;
  StubResolverConfig defaults;
  defaults.insecure_stub_resolver_enabled = base::FeatureList::IsEnabled(kAsyncDnsFeature);
  return defaults;
}

}  // namespace net
