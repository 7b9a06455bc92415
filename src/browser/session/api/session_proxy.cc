// The session's proxy members: the proxies of its profile's context for a URL, and the proxy settings of its
// profile for this run (its in-memory preferences, applied to the context at once).

#include <string>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/task/task_runner.h"
#include "engine/prefs/pref_proxy_config_dictionary.h"
#include "src/binding/dictionary.h"
#include "src/binding/promise.h"
#include "src/binding/url_converter.h"
#include "src/browser/browser_process_object.h"
#include "src/browser/net/proxy_settings.h"
#include "src/browser/session/api/session.h"

namespace api {

// The promise is moved into the lookup's one-time callback, so its handle is taken first. Each
// call resolves its own promise, with the string the queue answers for its URL.
v8::Local<v8::Promise> Session::LookUpProxyForUrl(binding::CallArguments* args) {
  binding::Promise<std::string> promise(args->isolate());
  v8::Local<v8::Promise> handle = promise.GetHandle();
  net::Url url;
  args->GetNext(&url);
  // One queue, made by the first lookup, serves the later ones. It asks for the network context
  // through a callback with a weak pointer, so it gets null, not a dangling session, once the
  // session has gone.
  if (!proxy_lookups_) {
    proxy_lookups_ = base::MakeRefCounted<browser::ProxyLookupQueue>(base::BindRepeating(
        [](base::WeakPtr<Session> session) -> net::NetworkContext* {
          return session ? session->context()->GetNetworkContext() : nullptr;
        },
        weak_factory_.GetWeakPtr()));
  }
  proxy_lookups_->Lookup(std::move(url), base::BindOnce([](binding::Promise<std::string> promise,
                                                           std::string proxies) { promise.Resolve(proxies); },
                                                        std::move(promise)));
  return handle;
}

v8::Local<v8::Promise> Session::ApplyProxySettings(binding::CallArguments* args) {
  using prefs::ProxyConfigDictionary;
  binding::Promise<void> promise(args->isolate());
  v8::Local<v8::Promise> handle = promise.GetHandle();
  binding::Dictionary options;
  args->GetNext(&options);
  std::string pac_url, server_rules, bypass_list, mode_name;
  options.Get("pacUrl", &pac_url);
  options.Get("serverRules", &server_rules);
  options.Get("bypassList", &bypass_list);
  // This mode stands when proxyMode is absent: a pacUrl gives kPacScript even beside serverRules,
  // and no pacUrl gives kFixedServers.
  ProxyConfigDictionary::Mode mode =
      pac_url.empty() ? ProxyConfigDictionary::Mode::kFixedServers : ProxyConfigDictionary::Mode::kPacScript;
  // A proxyMode that parses replaces the mode chosen above. A name that does not parse rejects
  // here, before the preference is written, so the earlier settings stay in force.
  if (options.Get("proxyMode", &mode_name) && !ProxyConfigDictionary::ParseMode(mode_name, &mode)) {
    promise.RejectWithErrorMessage(browser::kInvalidProxyModeError);
    return handle;
  }
  // The write must come before ReadProxyConfig below, which reads the profile's layered
  // preferences and finds this value through them. Without a network context the value still waits
  // in the store for CreateNetworkContextParams.
  context()->GetInMemoryPrefStore()->SetValue(
      browser::kProxyPref, base::Value(browser::MakeProxyDictionary(mode, pac_url, server_rules, bypass_list)));
  if (net::NetworkContext* network_context = context()->GetNetworkContext()) {
    network_context->SetProxyConfig(browser::ReadProxyConfig(*context()->GetPrefs()));
  }
  // Posting the resolution lets this call return its promise before it settles.
  base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(
      base::BindOnce([](binding::Promise<void> promise) { promise.Resolve(); }, std::move(promise)));
  return handle;
}

}  // namespace api
