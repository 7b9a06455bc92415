#pragma once

// Schemes that the engine itself serves.

namespace content {

// The scheme of the engine's extension entries (pages and resources of the components it hosts).
inline constexpr char kExtensionScheme[] = "engine-extension";
// The scheme of the developer tools' front end.
inline constexpr char kDevToolsScheme[] = "devtools";

}  // namespace content
