#pragma once

// The renderer client of sandboxed renderers: pages without the script runtime. What it does grows with the
// renderer's runtime; the main delegate picks it (runtime::IsRendererSandboxed).

#include "engine/content/app/child_process_clients.h"

namespace renderer {

class SandboxedRendererClient : public content::ContentRendererClient {};

}  // namespace renderer
