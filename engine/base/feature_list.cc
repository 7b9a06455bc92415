/*
 * Turns the two switch lists into sets of names and answers queries from them, falling back to the
 * feature's own default. The static calls go through one raw global pointer that owns the
 * installed instance.
 */
#include "engine/base/feature_list.h"

#include <utility>

#include "engine/base/logging.h"
#include "engine/base/strings/string_split.h"
#include "engine/base/task/main_thread.h"

namespace base {
namespace {

FeatureList* g_instance = nullptr;

// The set drops repeated names, and std::less<> lets the lookups below take a string_view or a C
// string without building a std::string.
std::set<std::string, std::less<>> ParseNames(std::string_view list) {
  std::set<std::string, std::less<>> names;
  for (std::string& name : SplitString(list, ",", TRIM_WHITESPACE, SPLIT_WANT_NONEMPTY)) names.insert(std::move(name));
  return names;
}

}  // namespace

void FeatureList::InitializeFromCommandLine(std::string_view enable_features, std::string_view disable_features) {
  enabled_ = ParseNames(enable_features);
  disabled_ = ParseNames(disable_features);
}

bool FeatureList::IsFeatureEnabled(const Feature& feature) const {
  DCHECK(feature.name);
  if (disabled_.find(feature.name) != disabled_.end()) return false;
  if (enabled_.find(feature.name) != enabled_.end()) return true;
  return feature.default_state == FEATURE_ENABLED_BY_DEFAULT;
}

bool FeatureList::IsFeatureOverridden(std::string_view name) const {
  return enabled_.find(name) != enabled_.end() || disabled_.find(name) != disabled_.end();
}

// Pointers from GetInstance() dangle after this call. Deleting null is harmless, so the first
// install and ClearInstanceForTesting() need no special case.
void FeatureList::SetInstance(std::unique_ptr<FeatureList> instance) {
  DCHECK_ON_MAIN_THREAD();
  delete g_instance;
  g_instance = instance.release();
}

FeatureList* FeatureList::GetInstance() { return g_instance; }

void FeatureList::ClearInstanceForTesting() { SetInstance(nullptr); }

bool FeatureList::IsEnabled(const Feature& feature) {
  if (!g_instance) return feature.default_state == FEATURE_ENABLED_BY_DEFAULT;
  return g_instance->IsFeatureEnabled(feature);
}

}  // namespace base
