#pragma once

// Whether the running application counts as packaged: shipped under an executable of its own rather than
// started by the runtime's own executable on an application folder. A packaged application's runtime option
// variables are restricted, and scripts read the answer through the app object.
//
// Packaged when kForcePackagedVariable is set (any value), or when the executable's base name is not the
// runtime's own (kRuntimeExecutableName, compared ignoring ASCII case).

namespace runtime {

inline constexpr char kForcePackagedVariable[] = "KESTRANE_FORCE_IS_PACKAGED";
inline constexpr char kRuntimeExecutableName[] = "kestrane";

bool IsPackagedApplication();

}  // namespace runtime
