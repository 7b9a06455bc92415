#pragma once

// Which proxies a network context would use for a URL, as PAC-style text ("DIRECT", "PROXY host:port";
// "" when the configuration gives none): one lookup at a time, answered in the order asked. The app object's
// resolveProxy asks the root object's queue (the system context), a session's lookUpProxyForUrl its own (the
// profile's context).
//
//   queue->Lookup(net::Url("http://a.test/"), base::BindOnce(&OnProxies));
//
// A context that is gone answers "" and the next lookup starts; a queue destroyed with lookups waiting answers
// each of them "" first. Main thread only.

#include <deque>
#include <string>

#include "engine/base/functional/callback.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/net/url.h"

namespace net {
class NetworkContext;
}

namespace browser {

class ProxyLookupQueue : public base::RefCounted<ProxyLookupQueue> {
 public:
  using ContextGetter = base::RepeatingCallback<net::NetworkContext*()>;
  using AnswerCallback = base::OnceCallback<void(std::string proxies)>;

  explicit ProxyLookupQueue(ContextGetter context);
  ProxyLookupQueue(const ProxyLookupQueue&) = delete;
  ProxyLookupQueue& operator=(const ProxyLookupQueue&) = delete;

  void Lookup(net::Url url, AnswerCallback answer);

 private:
  friend class base::RefCounted<ProxyLookupQueue>;
  struct Pending {
    net::Url url;
    AnswerCallback answer;
  };

  ~ProxyLookupQueue();

  void StartNext();
  void OnAnswer(std::string proxies);

  const ContextGetter context_;
  std::deque<Pending> pending_;
  bool in_flight_ = false;
  base::WeakPtrFactory<ProxyLookupQueue> weak_factory_{this};
};

}  // namespace browser
