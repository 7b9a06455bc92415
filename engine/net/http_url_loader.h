#pragma once

// The network service's loading of "http" and "https" URLs, over libcurl on the network thread
// (network_thread.h). The runtime keeps control of what curl would decide itself:
// - host names are resolved by net::HostResolver only (with a proxy, only the proxy's) and handed to curl as
//   addresses, so no DNS query leaves the machine;
// - the request's method and headers go out in order; curl adds only Host and the body's framing;
// - a redirect is reported (OnReceiveRedirect) and followed only on FollowRedirect, with its header changes;
// - a 401 or 407 with a Basic or Digest challenge is answered from the context's cache of accepted credentials,
//   else by the request observer; with no credentials the challenge is the response;
// - a server certificate is verified inside the handshake, before any request byte is written, with
//   net::VerifyCertificate for the URL's host; a failure ends the load with its ERR_CERT_* code;
// - the body streams into the data pipe, curl's reading paused while the pipe is full; the request's body is
//   read as curl sends it, curl's sending paused while a pipe of it is empty.
// - with simulated conditions: offline fails with ERR_INTERNET_DISCONNECTED, an added latency delays the
//   request, and throughputs cap curl's transfer rates;
// - with an HTTP cache, a fresh entry answers without the server, a stale one with a validator is asked for
//   conditionally (a 304 answers with the entry), and a cacheable response is kept once it is whole;
// - with a cookie store, the store's cookies for the URL go out as the Cookie header (unless the request names
//   one itself), and every Set-Cookie line of each response, redirects included, goes to the store.
//
// May be called on any sequence.

#include <string>

#include "engine/base/memory/ref_counted.h"
#include "engine/ipc/pending_receiver.h"
#include "engine/ipc/pending_remote.h"
#include "engine/net/cookies/cookie_store.h"
#include "engine/net/host_cache.h"
#include "engine/net/http_auth.h"
#include "engine/net/http_cache/http_cache.h"
#include "engine/net/network_conditions.h"
#include "engine/net/proxy_config.h"
#include "engine/net/request_observer.h"
#include "engine/net/resource_request.h"
#include "engine/net/url_loader.h"
#include "engine/net/url_loader_client.h"

namespace net {

// What the load takes from its network context and factory.
struct HttpLoadParams {
  // Sent when the request has no header of that name; nothing when empty.
  std::string user_agent;
  std::string accept_language;
  ProxyConfig proxy_config;
  // Null: nothing is remembered.
  scoped_refptr<HttpAuthCache> auth_cache;
  // Asked about challenges; unbound: none is asked.
  ipc::PendingRemote<RequestObserver> request_observer;
  // The requester's load options (kLoadOption...): with kLoadOptionBlockAllCookies the cookie store neither gives
  // the request a Cookie header nor takes its Set-Cookie lines.
  uint32_t load_options = 0;
  // Sends and keeps the context's cookies; null: none.
  scoped_refptr<CookieStore> cookie_store;
  // Asked before the resolver and told its answers; null: none.
  scoped_refptr<HostCache> host_cache;
  // The simulated conditions the load goes through; null: none.
  scoped_refptr<NetworkThrottling> throttling;
  // Serves and keeps responses; null: no cache.
  scoped_refptr<HttpCache> http_cache;
};

// Load options a requester hands the factory with each load.
inline constexpr uint32_t kLoadOptionSniffMimeType = 0x2;
inline constexpr uint32_t kLoadOptionBlockAllCookies = 0x20;

void CreateHttpUrlLoader(const ResourceRequest& request, ipc::PendingReceiver<UrlLoader> loader,
                         ipc::PendingRemote<UrlLoaderClient> client, HttpLoadParams params);

// Drops every load of the network thread, on it (NetworkThread::Stop).
void DestroyHttpUrlLoadersOnThisThread();

}  // namespace net
