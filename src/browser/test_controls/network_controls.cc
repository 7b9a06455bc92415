/*
 * Redirects host names for the main process's resolvers and loads a URL from a utility process
 * started for that one load. The mapping is kept in MappedHosts and handed to net::HostResolver as
 * a whole after each change. A fetch spans several asynchronous steps: a pipe is made for a loader
 * factory, the child is launched, the factory is bound once the process is known, and the child's
 * reply resolves the script's promise. A ProbeFetch carries the state across those steps.
 */
#include "src/browser/test_controls/network_controls.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/process/process.h"
#include "engine/base/values/values.h"
#include "engine/content/browser/service_process_launcher.h"
#include "engine/content/common/sandbox_kind.h"
#include "engine/ipc/pending_receiver.h"
#include "engine/ipc/pending_remote.h"
#include "engine/ipc/remote.h"
#include "engine/net/host_resolver.h"
#include "engine/net/network_context.h"
#include "engine/net/url_loader_factory.h"
#include "src/binding/promise.h"
#include "src/binding/value_converter.h"
#include "src/browser/browser_process_object.h"
#include "src/common/utility_ipc/test/network_probe.h"
#include "src/runtime/event_loop_task_runner.h"

namespace test_controls {
namespace {

// Allocated once and never deleted, so no destructor runs at exit while something might still use
// the map. MapHost and ClearHostMap share this one object.
std::map<std::string, std::vector<std::string>>& MappedHosts() {
  static auto* hosts = new std::map<std::string, std::vector<std::string>>();
  return *hosts;
}

// Adds to the names mapped so far; a name mapped again takes the new addresses.
void MapHost(std::string name, std::vector<std::string> addresses) {
  // The full map is passed each time, not just the new entry. Mapping a.test and then b.test makes
  // the second call hand over both names.
  MappedHosts()[std::move(name)] = std::move(addresses);
  net::HostResolver::SetHostMapForTesting(MappedHosts());
}

// One load by a utility child of its own, which ends once it has answered.
struct ProbeFetch {
  explicit ProbeFetch(v8::Isolate* isolate) : promise(isolate) {}
  binding::Promise<base::Value::Dict> promise;
  // Holds the event loop open for as long as this object lives, so the process does not run out of
  // work and exit while the child is loading.
  runtime::EventLoopTaskRunner::KeepAlive keep_alive = runtime::EventLoopTaskRunner::KeepCurrentLoopAlive();
  ipc::Remote<utility_ipc::NetworkProbe> probe;
};

// Owns the fetch, so the promise, the keep-alive and the remote are released when this returns. A
// failed load also resolves the promise, with the failure in error, so scripts must check that
// field.
void AnswerFetch(std::unique_ptr<ProbeFetch> fetch, int32_t error, std::string mime_type, std::string body) {
  base::Value::Dict answer;
  answer.Set("error", error);
  answer.Set("mimeType", std::move(mime_type));
  answer.Set("body", std::move(body));
  // Closes the connection to the child before script learns the answer.
  fetch->probe.reset();
  fetch->promise.Resolve(answer);
}

// The child's factory is made, as a utility child's is, once its launch has named it.
void BindChildFactory(base::WeakPtr<browser::BrowserProcessObject> root,
                      ipc::PendingReceiver<net::UrlLoaderFactory> receiver, const base::Process& process) {
  // The launch callback may run after the browser object has gone; the weak pointer is then null
  // and the receiver is dropped unbound.
  if (!root) return;
  root->system_network_context()->CreateUrlLoaderFactory(
      std::move(receiver), net::UrlLoaderFactoryParams{.process_id = process.Pid(), .is_trusted = true});
}

// Must run while the BrowserProcessObject exists, since root is used unchecked. The promise handle
// is taken first because fetch is moved away before the return.
v8::Local<v8::Promise> FetchInUtilityChild(v8::Isolate* isolate, std::string url) {
  browser::BrowserProcessObject* root = browser::BrowserProcessObject::Get();
  auto fetch = std::make_unique<ProbeFetch>(isolate);
  v8::Local<v8::Promise> handle = fetch->promise.GetHandle();
  ipc::PendingRemote<net::UrlLoaderFactory> factory;
  content::ServiceLaunchOptions options;
  options.display_name = "Network Probe";
  options.launch_callback =
      base::BindOnce(&BindChildFactory, root->GetWeakPtr(), factory.InitWithNewPipeAndPassReceiver());
  root->service_process_launcher()->Launch(fetch->probe.BindNewPipeAndPassReceiver(), std::move(options),
                                           content::SandboxKind::kService);
  // Ownership of fetch moves into the reply callback, which keeps the remote alive until the
  // answer comes; the raw pointer is used to make the call on that same remote.
  ProbeFetch* raw = fetch.get();
  raw->probe->Fetch(std::move(factory), std::move(url), base::BindOnce(&AnswerFetch, std::move(fetch)));
  return handle;
}

void ClearHostMap() {
  // Both copies have to be emptied. If the stored map kept its names, the next MapHost would bring
  // the old ones back.
  MappedHosts().clear();
  net::HostResolver::SetHostMapForTesting({});
}

}  // namespace

void AddNetworkControls(binding::ModuleExports& members) {
  members.SetMethod("mapHost", &MapHost)
      .SetMethod("clearHostMap", &ClearHostMap)
      .SetMethod("fetchInUtilityChild", &FetchInUtilityChild);
}

}  // namespace test_controls
