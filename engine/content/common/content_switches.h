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

// Renderers start without the zygote (a renderer out of its sandbox is launched directly).
inline constexpr char kNoZygoteSwitch[] = "no-zygote";
// Web platform features that are not finished yet are on.
inline constexpr char kEnableExperimentalWebPlatformFeaturesSwitch[] = "enable-experimental-web-platform-features";
// Named web platform features are switched on or off (a ','-joined list of names).
inline constexpr char kEnableWebFeaturesSwitch[] = "enable-web-features";
inline constexpr char kDisableWebFeaturesSwitch[] = "disable-web-features";

// A child's display name; the child also takes it as its process name.
inline constexpr char kDisplayNameSwitch[] = "display-name";

}  // namespace content
