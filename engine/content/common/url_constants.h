#pragma once

// Schemes that the engine itself serves.

namespace content {

// The scheme of the engine's extension entries (pages and resources of the components it hosts).
inline constexpr char kExtensionScheme[] = "engine-extension";

}  // namespace content
