#pragma once

// The interface through which the request proxies of a browsing profile (RequestProxyFactory and the
// WebSocket handshake proxy) hand each proxied request to the profile's web-request listeners
// (api::RequestListeners), and the profile's slot through which they find that object.
//
// A blocking hook returns 0 when no listener takes the request (the callback it was given is dropped unrun),
// or net::ERR_IO_PENDING when a listener decides: the callback then runs later, in a task of its own, with 0
// (go on) or a network error such as net::ERR_BLOCKED_BY_CLIENT. The slots a hook is given point into the
// proxy's own request state; a listener's answer writes them just before that task is posted, and a proxy
// that goes away first calls ForgetRequest, after which nothing writes them.
//
// Main thread only.

#include <cstdint>
#include <set>
#include <string>

#include "engine/base/functional/callback.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/base/memory/supports_user_data.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/net/http_request_headers.h"
#include "engine/net/http_response_headers.h"
#include "engine/net/resource_request.h"
#include "engine/net/resource_type.h"
#include "engine/net/url.h"

namespace browser {

// What the proxy knows of one request, passed to every hook.
struct RequestDescriptor {
  uint64_t id = 0;
  net::Url url;
  int32_t render_process_id = -1;
  int32_t frame_routing_id = -2;
  std::string method;
  net::ResourceType resource_type = net::ResourceType::kOther;
  // Null until the proxy has a response.
  scoped_refptr<net::HttpResponseHeaders> response_headers;
  std::string remote_address;
  bool from_cache = false;
};

class WebRequestHooks {
 public:
  using Completion = base::OnceCallback<void(int32_t result)>;
  // The names the listener removed from the request headers and those it set or changed, then the result.
  using HeaderChange =
      base::OnceCallback<void(std::set<std::string> removed_names, std::set<std::string> set_names, int32_t result)>;

  virtual ~WebRequestHooks() = default;

  virtual bool HasListeners() const = 0;

  virtual int32_t RunStartListener(const RequestDescriptor& descriptor, const net::ResourceRequest& request,
                                   Completion completion, net::Url* redirect_url) = 0;
  virtual int32_t RunHeadersListener(const RequestDescriptor& descriptor, const net::ResourceRequest& request,
                                     HeaderChange header_change, net::HttpRequestHeaders* headers) = 0;
  // `override_headers` gets the listener's replacement head, when it gives one.
  virtual int32_t RunResponseListener(const RequestDescriptor& descriptor, const net::ResourceRequest& request,
                                      Completion completion,
                                      const scoped_refptr<net::HttpResponseHeaders>& received_headers,
                                      scoped_refptr<net::HttpResponseHeaders>* override_headers) = 0;

  virtual void ReportHeadersSent(const RequestDescriptor& descriptor, const net::ResourceRequest& request,
                                 const net::HttpRequestHeaders& headers) = 0;
  virtual void ReportRedirect(const RequestDescriptor& descriptor, const net::ResourceRequest& request,
                              const net::Url& new_url) = 0;
  virtual void ReportResponseBegin(const RequestDescriptor& descriptor, const net::ResourceRequest& request) = 0;
  virtual void ReportFinish(const RequestDescriptor& descriptor, const net::ResourceRequest& request,
                            int32_t net_error) = 0;
  virtual void ReportFailure(const RequestDescriptor& descriptor, const net::ResourceRequest& request,
                             int32_t net_error) = 0;
  // The proxy's request goes away: a pending answer for it is dropped.
  virtual void ForgetRequest(const RequestDescriptor& descriptor) = 0;
};

// Where a profile's proxies find its web-request object, which may be made after them and go before them:
// each proxy keeps the slot, and the object puts itself in while it lives.
class WebRequestHooksSlot : public base::RefCounted<WebRequestHooksSlot> {
 public:
  // The slot of the profile, made on first use.
  static scoped_refptr<WebRequestHooksSlot> ForProfile(base::SupportsUserData* profile);

  WebRequestHooksSlot() = default;
  WebRequestHooksSlot(const WebRequestHooksSlot&) = delete;
  WebRequestHooksSlot& operator=(const WebRequestHooksSlot&) = delete;

  // Null while the profile has no web-request object.
  WebRequestHooks* hooks() const { return hooks_.get(); }
  void set_hooks(base::WeakPtr<WebRequestHooks> hooks) { hooks_ = std::move(hooks); }

 private:
  friend class base::RefCounted<WebRequestHooksSlot>;
  ~WebRequestHooksSlot() = default;

  base::WeakPtr<WebRequestHooks> hooks_;
};

}  // namespace browser
