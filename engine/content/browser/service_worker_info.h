#pragma once

// What the engine tells of a running service worker when it asks for the worker's binders: the renderer
// process it runs in and its scope.

#include "engine/net/url.h"

namespace content {

struct ServiceWorkerInfo {
  int process_id = 0;
  net::Url scope;
};

}  // namespace content
