#pragma once

// Named features switched on or off for the whole process at start-up.
//
//   constexpr base::Feature kFastThing{"FastThing", base::FEATURE_DISABLED_BY_DEFAULT};
//   if (base::FeatureList::IsEnabled(kFastThing)) ...
//
// The process instance is installed once at start-up, on the main thread, and read from any thread
// afterwards; installing or re-initialising it while other threads read it is not supported.

#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace base {

enum FeatureState { FEATURE_DISABLED_BY_DEFAULT, FEATURE_ENABLED_BY_DEFAULT };

struct Feature {
  const char* name;
  FeatureState default_state;
};

class FeatureList {
 public:
  FeatureList() = default;
  FeatureList(const FeatureList&) = delete;
  FeatureList& operator=(const FeatureList&) = delete;

  // Replaces the overrides with two comma-separated lists of feature names, as given by the enable and
  // disable switches. Items are trimmed and empty items ignored, so ",A,,B " names A and B. A name in both
  // lists is disabled: the disable list is where the embedder turns off what it cannot support, and a user's
  // enable switch must not bring that back. May be called again; the last call counts.
  void InitializeFromCommandLine(std::string_view enable_features, std::string_view disable_features);

  // The state of `feature` in this list: its override, else its default.
  bool IsFeatureEnabled(const Feature& feature) const;
  bool IsFeatureOverridden(std::string_view name) const;

  // The names switched on and off by InitializeFromCommandLine, in byte order.
  const std::set<std::string, std::less<>>& enabled_feature_names() const { return enabled_; }
  const std::set<std::string, std::less<>>& disabled_feature_names() const { return disabled_; }

  // Installs the process instance, replacing (and destroying) an earlier one.
  static void SetInstance(std::unique_ptr<FeatureList> instance);
  // Null when none is installed.
  static FeatureList* GetInstance();
  static void ClearInstanceForTesting();

  // The state in the process instance; a feature's default when no instance is installed.
  static bool IsEnabled(const Feature& feature);

 private:
  std::set<std::string, std::less<>> enabled_;
  std::set<std::string, std::less<>> disabled_;
};

}  // namespace base
