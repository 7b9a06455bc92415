#pragma once

// The engine's process-wide feature list, built from the engine's two feature switches. The runtime adds
// the engine features it cannot work with to the disable list, after the user's own; a feature named in
// both lists stays disabled (base::FeatureList's rule), so a user cannot switch those back on.
//
//   --enable-features=A,B      --disable-features=C
//
// Runs in the main process's start-up and again when the main script environment is created; each call
// replaces the lists of the one before.

#include <string>

#include "engine/base/process/command_line.h"

namespace runtime {

inline constexpr char kEnableFeaturesSwitch[] = "enable-features";
inline constexpr char kDisableFeaturesSwitch[] = "disable-features";

// The runtime's engine features to disable, each a comma-separated list (see the definitions for why).
extern const char* const kProcessModelFeaturesDisabled;
extern const char* const kPageLifetimeFeaturesDisabled;
extern const char* const kWindowStateFeaturesDisabled;

struct EngineFeatureLists {
  std::string enable;
  std::string disable;
};

// The lists handed to the engine: the enable switch's value, and the disable switch's value followed by
// "," and each runtime list (so with no disable switch the list starts with ",", an empty item the engine
// skips).
EngineFeatureLists BuildEngineFeatureLists(const base::CommandLine& command_line);

// Initialises the process's feature list (base::FeatureList::GetInstance(), installed when there is none)
// from the process command line. Main thread, before other threads read features.
void InitializeFeatureList();

}  // namespace runtime
