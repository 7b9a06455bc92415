/*
 * Reads the names from the process-wide feature list, copies them into two vectors and returns
 * those as one script object. With Red and Blue enabled and Blue and Green disabled, the script
 * sees Red as enabled and Blue and Green as disabled.
 */
#include "src/browser/app/api/engine_feature_overrides.h"

#include <string>
#include <vector>

#include "engine/base/feature_list.h"
#include "src/binding/dictionary.h"

namespace api {

v8::Local<v8::Value> GetEngineFeatureOverrides(v8::Isolate* isolate) {
  std::vector<std::string> enabled;
  std::vector<std::string> disabled;
  if (const base::FeatureList* features = base::FeatureList::GetInstance()) {
    // A feature named in both lists is disabled.
    for (const std::string& name : features->enabled_feature_names()) {
      if (!features->disabled_feature_names().contains(name)) enabled.push_back(name);
    }
    disabled.assign(features->disabled_feature_names().begin(), features->disabled_feature_names().end());
  }
  // The object is built outside the check, so scripts find both keys even without a feature list.
  binding::Dictionary overrides = binding::Dictionary::CreateEmpty(isolate);
  overrides.Set("enabled", enabled);
  overrides.Set("disabled", disabled);
  return binding::ConvertToScript(isolate, overrides);
}

}  // namespace api
