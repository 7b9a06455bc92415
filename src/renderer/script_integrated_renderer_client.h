#pragma once

// The renderer client of renderers whose pages may run the script runtime. What it does grows with the
// renderer's runtime; the main delegate picks it when the renderer is not sandboxed.

#include "engine/content/app/child_process_clients.h"

namespace renderer {

class ScriptIntegratedRendererClient : public content::ContentRendererClient {};

}  // namespace renderer
