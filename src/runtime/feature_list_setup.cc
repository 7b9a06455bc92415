#include "src/runtime/feature_list_setup.h"

#include <memory>

#include "engine/base/feature_list.h"

namespace runtime {

// The runtime chooses each page's renderer process itself (by its own process preferences); a renderer the
// engine starts ahead of need would be handed to the next page outside that choice.
const char* const kProcessModelFeaturesDisabled = "SpareRendererForSitePerProcess";
// The runtime's page objects treat a navigation away as the end of the old page and its script environment;
// a page kept alive in the back-forward cache would go on running scripts that nothing owns.
const char* const kPageLifetimeFeaturesDisabled = "BackForwardCache";
// The runtime's windows report their own visibility to pages; the engine must not throttle a page it
// guesses to be covered.
const char* const kWindowStateFeaturesDisabled = "WebContentsOcclusion";

EngineFeatureLists BuildEngineFeatureLists(const base::CommandLine& command_line) {
  EngineFeatureLists lists;
  lists.enable = command_line.GetSwitchValueASCII(kEnableFeaturesSwitch);
  lists.disable = command_line.GetSwitchValueASCII(kDisableFeaturesSwitch);
  for (const char* runtime_list :
       {kProcessModelFeaturesDisabled, kWindowStateFeaturesDisabled, kPageLifetimeFeaturesDisabled}) {
    lists.disable += ',';
    lists.disable += runtime_list;
  }
  return lists;
}

void InitializeFeatureList() {
  const EngineFeatureLists lists = BuildEngineFeatureLists(*base::CommandLine::ForCurrentProcess());
  // The instance is kept when there is one: code that took it earlier must not be left holding a deleted
  // object.
  if (!base::FeatureList::GetInstance()) base::FeatureList::SetInstance(std::make_unique<base::FeatureList>());
  base::FeatureList::GetInstance()->InitializeFromCommandLine(lists.enable, lists.disable);
}

}  // namespace runtime
