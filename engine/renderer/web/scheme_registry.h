#pragma once

// What the renderer knows about schemes beyond the engine's own: the URL library's lists (standard, secure,
// CORS-enabled) and the engine's per-scheme behaviours, as the embedder registers them before the first page
// loads. Registering a scheme twice for one behaviour keeps its first place. The engine's features turned on by
// name live here too.
//
//   web::RegisterScheme(web::SchemeBehaviour::kServiceWorkers, "app");
//   web::IsSchemeRegistered(web::SchemeBehaviour::kServiceWorkers, "app")   // true
//
// Process-wide; render thread only.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/values/values.h"
#include "engine/net/url.h"

namespace web {

enum class SchemeBehaviour {
  // The URL library's lists.
  kStandard,
  kSecure,
  kCorsEnabled,
  // The engine's.
  kServiceWorkerList,  // the list of schemes whose pages the engine lets register service workers
  kStreaming,
  kServiceWorkers,  // the registration that lets a scheme's documents use service workers
  kFetchApi,
  kCspBypassing,
  kCodeCache,
  kBypassingSecureContextCheck,
  kExtension,
  kDisplayIsolated,
};

// Standard schemes carry the URL library's scheme type; CSP-bypassing ones the policy areas they bypass.
void RegisterScheme(SchemeBehaviour behaviour, std::string_view scheme, uint32_t detail = 0);
bool IsSchemeRegistered(SchemeBehaviour behaviour, std::string_view scheme);

// The URL library's test whether `url` is of a standard scheme: one whose URLs are parsed with a host, the
// library's own (http, https, ws, wss, ftp, file) and those registered as standard.
bool IsStandardSchemeUrl(const net::Url& url);

void EnableRuntimeFeature(std::string_view name);
bool IsRuntimeFeatureEnabled(std::string_view name);

// {standard: [[scheme, type]], secure: [...], ..., cspBypassing: [[scheme, areas]], runtimeFeatures: [...]}, in
// registration order, for the test dump.
base::Value DumpSchemeRegistry();

}  // namespace web
