// The app object's proxy for the main process's own connections: the options checked, the mode chosen, the
// configuration stored as the local state's proxy preference and applied to the system network context at once.
// The promise settles once the preference is written.

#include <string>

#include "engine/base/functional/bind.h"
#include "engine/prefs/pref_proxy_config_dictionary.h"
#include "engine/prefs/pref_service.h"
#include "src/binding/dictionary.h"
#include "src/binding/promise.h"
#include "src/binding/url_converter.h"
#include "src/browser/app/api/app.h"
#include "src/browser/app/browser_application.h"
#include "src/browser/browser_process_object.h"
#include "src/browser/net/proxy_settings.h"

namespace api {

namespace {

constexpr char kPacScriptOption[] = "pacScript";
constexpr char kProxyRulesOption[] = "proxyRules";
constexpr char kProxyBypassRulesOption[] = "proxyBypassRules";
constexpr char kModeOption[] = "mode";

constexpr char kProxyNotReadyError[] = "app.setProxy() can only be called after app is ready.";
constexpr char kNoLocalStateError[] = "There is no local state to keep the proxy in";

using prefs::ProxyConfigDictionary;

}  // namespace

// Problems that are detected here reject the promise instead of throwing. All the checks come
// before the first write, so a rejected call leaves both the stored preference and the network
// context untouched.
v8::Local<v8::Promise> App::SetProxy(binding::CallArguments* args) {
  binding::Promise<void> promise(args->isolate());
  v8::Local<v8::Promise> handle = promise.GetHandle();
  binding::Dictionary options;
  args->GetNext(&options);

  browser::BrowserApplication* application = this->application();
  if (!application || !application->IsReady()) {
    promise.RejectWithErrorMessage(kProxyNotReadyError);
    return handle;
  }
  // The process object is held weakly and may be gone, so it is tested before use; the call on its
  // network context further down relies on this check.
  prefs::PrefService* local_state = process_object_ ? process_object_->GetLocalState() : nullptr;
  if (!local_state) {
    promise.RejectWithErrorMessage(kNoLocalStateError);
    return handle;
  }

  // The results of these reads are ignored on purpose of the defaults: a text that is missing
  // stays empty and is passed on as such.
  std::string pac_script, proxy_rules, bypass_rules, mode_name;
  options.Get(kPacScriptOption, &pac_script);
  options.Get(kProxyRulesOption, &proxy_rules);
  options.Get(kProxyBypassRulesOption, &bypass_rules);
  // A valid mode name wins over everything else. Without one, a non-empty pacScript selects the
  // PAC mode, and otherwise the fixed servers stand: proxyRules alone keeps kFixedServers, and so
  // does an empty options object.
  ProxyConfigDictionary::Mode mode = ProxyConfigDictionary::Mode::kFixedServers;
  // A mode that is not a text counts as none.
  if (options.Get(kModeOption, &mode_name)) {
    // A text that names no mode is an error and does not fall back to the default.
    if (!ProxyConfigDictionary::ParseMode(mode_name, &mode)) {
      promise.RejectWithErrorMessage(browser::kInvalidProxyModeError);
      return handle;
    }
  } else if (!pac_script.empty()) {
    mode = ProxyConfigDictionary::Mode::kPacScript;
  }

  // The preference has to be stored first, because the next line builds the network context's
  // configuration by reading it back. What is applied now is thus derived from the same stored
  // value that is written out.
  local_state->SetDict(browser::kProxyPref, browser::MakeProxyDictionary(mode, pac_script, proxy_rules, bypass_rules));
  process_object_->system_network_context()->SetProxyConfig(browser::ReadProxyConfig(*local_state));
  // The callback takes over the promise and keeps it until the write is done; the handle obtained
  // at the start is what the caller gets.
  local_state->CommitPendingWrite(
      base::BindOnce([](binding::Promise<void> promise) { promise.Resolve(); }, std::move(promise)));
  return handle;
}

// Unlike SetProxy, this does not test for readiness itself. The URL goes to a queue that is
// created on the first call and shared by later ones.
v8::Local<v8::Promise> App::ResolveProxy(v8::Isolate* isolate, net::Url url) {
  binding::Promise<std::string> promise(isolate);
  v8::Local<v8::Promise> handle = promise.GetHandle();
  if (!proxy_lookups_) {
    // The queue gets a way to find the network context rather than the context itself. The process
    // object is bound as a weak pointer, so a lookup after its end receives null and not a
    // dangling pointer.
    proxy_lookups_ = base::MakeRefCounted<browser::ProxyLookupQueue>(base::BindRepeating(
        [](base::WeakPtr<browser::BrowserProcessObject> root) -> net::NetworkContext* {
          return root ? root->system_network_context() : nullptr;
        },
        process_object_));
  }
  proxy_lookups_->Lookup(std::move(url), base::BindOnce([](binding::Promise<std::string> promise,
                                                           std::string proxies) { promise.Resolve(proxies); },
                                                        std::move(promise)));
  return handle;
}

}  // namespace api
