#pragma once

namespace content {

// The engine's own name and version, as the runtime publishes it (process.versions.engine).
inline constexpr char kEngineVersionText[] = "headless-0.1.0";

}  // namespace content
