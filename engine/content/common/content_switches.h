#pragma once

// Switches of the engine's own that embedders read or pass on to child processes.

namespace content {

// Renderers run without their sandbox.
inline constexpr char kNoSandboxSwitch[] = "no-sandbox";
// Renderers run in their sandbox, also where another switch would have them run without it.
inline constexpr char kEnableSandboxSwitch[] = "enable-sandbox";
// The schemes that may register service workers beyond the engine's own (SchemeRegistry's list), joined
// with kSchemeListSeparator.
inline constexpr char kServiceWorkerSchemesSwitch[] = "service-worker-schemes";

inline constexpr char kSchemeListSeparator = ',';

// A child's display name; the child also takes it as its process name.
inline constexpr char kDisplayNameSwitch[] = "display-name";

}  // namespace content
