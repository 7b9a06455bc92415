/*
 * Chooses the profile and the loader factory for requests made by scripts. The single host
 * registers itself with api::OutboundRequestHost in its constructor and withdraws in its
 * destructor. ChooseProfile turns the request's options into a browser context, and
 * SelectLoaderFactory takes such a context and a URL and returns a factory; either gives null when
 * it finds nothing to use.
 */
#include "src/browser/net/script_request_host.h"

#include <string>

#include "engine/base/logging.h"
#include "engine/net/network_context.h"
#include "src/archive/archive_url_loader_factory.h"
#include "src/browser/browser_client.h"
#include "src/browser/browser_process_object.h"
#include "src/browser/protocol/custom_scheme_loader_factory.h"
#include "src/browser/protocol/scheme_handler_registry.h"
#include "src/browser/session/api/session.h"
#include "src/browser/session/session_context.h"

namespace browser {
namespace {

ScriptRequestHost* g_host = nullptr;

}  // namespace

// static
void ScriptRequestHost::InstallForProcess() {
  CHECK(!g_host) << "one host of script requests per process";
  g_host = new ScriptRequestHost();
}

// static
void ScriptRequestHost::UninstallForProcess() {
  // The destructor withdraws the registration; clearing the pointer then lets InstallForProcess
  // pass its CHECK again.
  delete g_host;
  g_host = nullptr;
}

ScriptRequestHost::ScriptRequestHost() { api::OutboundRequestHost::Install(this); }

ScriptRequestHost::~ScriptRequestHost() {
  // Withdraws only its own registration, so a host installed in the meantime stays in place.
  if (api::OutboundRequestHost::Get() == this) api::OutboundRequestHost::Install(nullptr);
}

content::BrowserContext* ScriptRequestHost::ChooseProfile(v8::Isolate* isolate, binding::Dictionary& options) {
  v8::Local<v8::Value> value;
  if (options.Get("session", &value)) {
    api::Session* session = nullptr;
    // A "session" value that does not convert to a session is no error: the choice falls through
    // to "profileName".
    if (gin::ConvertFromV8(isolate, value, &session) && session) return session->context();
  }
  BrowserProcessObject* root = BrowserProcessObject::Get();
  if (!root) return nullptr;
  std::string partition;
  options.Get("profileName", &partition);
  auto [wrapper, session] = api::Session::FromPartition(isolate, root->session_contexts(), partition);
  return session ? session->context() : nullptr;
}

scoped_refptr<net::SharedUrlLoaderFactory> ScriptRequestHost::SelectLoaderFactory(
    content::BrowserContext* profile, const net::Url& url, bool skip_scheme_handlers,
    ipc::PendingRemote<net::RequestObserver> observer) {
  if (!profile) return nullptr;
  // The cast is unchecked, so the profile must be a SessionContext.
  auto* context = static_cast<SessionContext*>(profile);
  if (!skip_scheme_handlers) {
    const SchemeHandlerRegistry* schemes = context->scheme_handlers();
    const SchemeHandlerEntry* entry = schemes->FindOverride(url.scheme());
    // An override wins over a served scheme of the same name. Both are looked up before the file
    // branch, so a handler for "file" takes precedence over the archives.
    if (!entry) entry = schemes->FindServed(url.scheme());
    if (entry) {
      return base::MakeRefCounted<net::SharedUrlLoaderFactory>(
          CustomSchemeLoaderFactory::Create(entry->kind, entry->handler));
    }
  }
  if (url.SchemeIs("file")) {
    return base::MakeRefCounted<net::SharedUrlLoaderFactory>(archive::ArchiveUrlLoaderFactory::Create());
  }
  net::NetworkContext* network_context = context->GetNetworkContext();
  if (!network_context) return nullptr;
  // As the profile's own factory (SessionContext::GetUrlLoaderFactory), with the request's observer.
  ipc::PendingRemote<net::UrlLoaderFactory> factory;
  // Only this path hands the observer on; the scheme and archive branches return without using it.
  network_context->CreateUrlLoaderFactory(factory.InitWithNewPipeAndPassReceiver(),
                                          {.process_id = 0,
                                           .is_trusted = false,
                                           .opaque_response_blocking = false,
                                           .request_observer = std::move(observer)});
  if (BrowserClient* client = BrowserClient::Get()) {
    // The client gets a pointer to the remote and can put its own factory in front; whatever it
    // leaves there is what gets wrapped below.
    client->WillCreateURLLoaderFactory(context, nullptr, -1, content::UrlLoaderFactoryType::kNavigation, &factory);
  }
  return base::MakeRefCounted<net::SharedUrlLoaderFactory>(std::move(factory));
}

}  // namespace browser
