/*
 * Keeps one list of schemes per behaviour and one list of feature names in a single object made on
 * first use. Registering and enabling look for an existing entry first and append only what is
 * absent, so each list stays free of duplicates and in order of first registration. The dump walks
 * the same lists by enum index.
 */
#include "engine/renderer/web/scheme_registry.h"

#include <algorithm>
#include <array>
#include <utility>

#include "engine/base/memory/no_destructor.h"

namespace web {
namespace {

// Derived from the last enumerator: kDisplayIsolated is 11, so there are 12 lists. An enumerator
// added after it would index past both arrays unless this line changes too, and a key left out of
// kDumpKeys would be a null pointer.
constexpr size_t kBehaviourCount = static_cast<size_t>(SchemeBehaviour::kDisplayIsolated) + 1;

// In the order of SchemeBehaviour.
constexpr std::array<const char*, kBehaviourCount> kDumpKeys = {
    "standard", "secure",       "corsEnabled", "serviceWorkerList",           "streaming", "serviceWorkers",
    "fetchApi", "cspBypassing", "codeCache",   "bypassingSecureContextCheck", "extension", "displayIsolated",
};

struct Registry {
  std::array<std::vector<std::pair<std::string, uint32_t>>, kBehaviourCount> schemes;
  std::vector<std::string> features;
};

Registry& TheRegistry() {
  static base::NoDestructor<Registry> registry;
  return *registry;
}

std::vector<std::pair<std::string, uint32_t>>& ListOf(SchemeBehaviour behaviour) {
  return TheRegistry().schemes[static_cast<size_t>(behaviour)];
}

bool CarriesDetail(SchemeBehaviour behaviour) {
  return behaviour == SchemeBehaviour::kStandard || behaviour == SchemeBehaviour::kCspBypassing;
}

}  // namespace

void RegisterScheme(SchemeBehaviour behaviour, std::string_view scheme, uint32_t detail) {
  // Returns before looking at the detail: registering "app" with 1 and then with 2 leaves 1 in
  // place.
  if (IsSchemeRegistered(behaviour, scheme)) return;
  ListOf(behaviour).emplace_back(std::string(scheme), detail);
}

bool IsSchemeRegistered(SchemeBehaviour behaviour, std::string_view scheme) {
  const auto& list = ListOf(behaviour);
  // The comparison is exact, so "App" and "app" are different schemes here.
  return std::any_of(list.begin(), list.end(), [scheme](const auto& entry) { return entry.first == scheme; });
}

bool IsStandardSchemeUrl(const net::Url& url) {
  if (!url.is_valid()) return false;
  static constexpr std::string_view kLibrarySchemes[] = {"http", "https", "ws", "wss", "ftp", "file"};
  // These are answered without being in the registry, so IsSchemeRegistered(kStandard, "https") is
  // false unless the embedder registered it.
  for (std::string_view scheme : kLibrarySchemes) {
    if (url.SchemeIs(scheme)) return true;
  }
  return IsSchemeRegistered(SchemeBehaviour::kStandard, url.scheme());
}

void EnableRuntimeFeature(std::string_view name) {
  if (IsRuntimeFeatureEnabled(name)) return;
  TheRegistry().features.emplace_back(name);
}

bool IsRuntimeFeatureEnabled(std::string_view name) {
  const std::vector<std::string>& features = TheRegistry().features;
  return std::find(features.begin(), features.end(), name) != features.end();
}

base::Value DumpSchemeRegistry() {
  base::Value::Dict dump;
  for (size_t i = 0; i < kBehaviourCount; ++i) {
    const auto behaviour = static_cast<SchemeBehaviour>(i);
    base::Value::List list;
    for (const auto& [scheme, detail] : ListOf(behaviour)) {
      // Behaviours without a meaningful detail dump bare names, the other two dump pairs such as
      // ["app", 2].
      if (!CarriesDetail(behaviour)) {
        list.Append(scheme);
        continue;
      }
      base::Value::List pair;
      pair.Append(scheme);
      pair.Append(static_cast<double>(detail));
      list.Append(std::move(pair));
    }
    dump.Set(kDumpKeys[i], std::move(list));
  }
  base::Value::List features;
  for (const std::string& name : TheRegistry().features) features.Append(name);
  dump.Set("runtimeFeatures", std::move(features));
  return base::Value(std::move(dump));
}

}  // namespace web
