#include "engine/content/browser/browser_context.h"

namespace content {

BrowserContext::BrowserContext() = default;
// The destructor and DestroyKeyedServices are browser_context_keyed_service_factory.cc's: they walk its
// factories.

}  // namespace content
