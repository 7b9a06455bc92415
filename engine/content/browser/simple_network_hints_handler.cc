/*
 * Turns a renderer's DNS hints into host lookups whose addresses are dropped. PrefetchDns starts
 * one lookup for each name given, and each ends in OnLookupDone, a free function that holds no
 * pointer to the handler, so a lookup may outlast it. Preconnect only checks its thread.
 */
#include "engine/content/browser/simple_network_hints_handler.h"

#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/memory/no_destructor.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/content/browser/browser_thread.h"
#include "engine/content/browser/render_process_host.h"
#include "engine/net/host_lookup_request.h"

namespace content {
namespace {

#if KESTRANE_WITH_TEST_CONTROLS
SimpleNetworkHintsHandler::LookupObserver& Observer() {
  // Made on first use and not destroyed at exit, so a lookup that ends late still finds it.
  static base::NoDestructor<SimpleNetworkHintsHandler::LookupObserver> observer;
  return *observer;
}
#endif

// The answer only warms the resolver; nobody waits for it.
void OnLookupDone([[maybe_unused]] const std::string& host, [[maybe_unused]] int error,
                  std::vector<net::IPEndPoint> /*addresses*/) {
#if KESTRANE_WITH_TEST_CONTROLS
  if (Observer()) Observer().Run(host, error);
#endif
}

}  // namespace

SimpleNetworkHintsHandler::SimpleNetworkHintsHandler(int process_id, int routing_id)
    : process_id_(process_id), routing_id_(routing_id) {}

SimpleNetworkHintsHandler::~SimpleNetworkHintsHandler() = default;

#if KESTRANE_WITH_TEST_CONTROLS
// static
void SimpleNetworkHintsHandler::SetLookupObserverForTesting(LookupObserver observer) {
  Observer() = std::move(observer);
}
#endif

void SimpleNetworkHintsHandler::PrefetchDns(std::vector<std::string> host_names) {
  DCHECK_CURRENTLY_ON(BrowserThread::UI);
  // The hints of a renderer that went are of no use to anyone.
  if (!RenderProcessHost::FromID(process_id_)) return;
  for (std::string& host : host_names) {
    // The callback needs its own copy: `host` is moved into the request in the same expression,
    // where the order of evaluating the arguments is not fixed. A name listed twice starts two
    // requests.
    std::string name = host;
    base::MakeRefCounted<net::HostLookupRequest>(std::move(host), nullptr,
                                                 base::BindOnce(&OnLookupDone, std::move(name)))
        ->Run();
  }
}

void SimpleNetworkHintsHandler::Preconnect(net::Url /*origin*/, bool /*allow_credentials*/) {
  DCHECK_CURRENTLY_ON(BrowserThread::UI);
}

}  // namespace content
