// The session's members on its profile's network: the HTTP cache's size and emptying, host lookups through the
// profile's network context and its host cache, the host and authentication caches, simulated network conditions under
// the session's own token, the process-wide integrated-authentication servers, and early connections, which are
// recorded.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/process/command_line.h"
#include "engine/ipc/self_owned_receiver.h"
#include "engine/net/host_resolver_service.h"
#include "engine/net/http_auth_preferences.h"
#include "engine/net/net_errors.h"
#include "engine/net/network_conditions.h"
#include "engine/net/network_context.h"
#include "src/binding/dictionary.h"
#include "src/binding/network_record_converter.h"
#include "src/binding/promise.h"
#include "src/binding/value_converter.h"
#include "src/browser/session/api/session.h"

namespace api {
namespace {

// The two switches the process's network set-up reads as well.
constexpr char kEnableNegotiatePortSwitch[] = "enable-auth-negotiate-port";
constexpr char kDisableNtlmV2Switch[] = "disable-ntlm-v2";

// Answers one lookup: the endpoints, or the error's text.
class LookupAnswer : public net::ResolveHostClient {
 public:
  // Takes over the promise, which OnComplete settles on either path. The object itself is owned by
  // its pipe, see LookUpHost.
  explicit LookupAnswer(binding::Promise<v8::Local<v8::Value>> promise) : promise_(std::move(promise)) {}

  void OnComplete(int32_t result, net::ResolveErrorInfo,
                  std::optional<std::vector<net::IPEndPoint>> addresses) override {
    // A success without addresses is turned into ERR_FAILED, since the text for OK would make no
    // sense as an error. Any other code, such as ERR_NAME_NOT_RESOLVED, is reported as it is.
    if (result != net::OK || !addresses) {
      promise_.RejectWithErrorMessage(net::ErrorToString(result == net::OK ? net::ERR_FAILED : result));
      return;
    }
    v8::Isolate* isolate = promise_.isolate();
    // The answer comes in over the pipe and not from a script call, so a handle scope and the
    // promise's context must be entered before any script value is made.
    v8::HandleScope handle_scope(isolate);
    v8::Context::Scope context_scope(promise_.GetContext());
    std::vector<v8::Local<v8::Value>> endpoints;
    // The resolver's order is kept. An empty list is still a success and gives an empty
    // `endpointList`.
    for (const net::IPEndPoint& address : *addresses) {
      endpoints.push_back(binding::Converter<net::IPEndPoint>::ToScript(isolate, address));
    }
    binding::Dictionary answer = binding::Dictionary::CreateEmpty(isolate);
    answer.Set("endpointList", v8::Local<v8::Value>(v8::Array::New(isolate, endpoints.data(), endpoints.size())));
    promise_.Resolve(answer.GetHandle());
  }

 private:
  binding::Promise<v8::Local<v8::Value>> promise_;
};

// Shared by the three cache-emptying members, which differ only in the NetworkContext method
// passed as `clear`. The promise moves into that method's completion callback, so its handle has
// to be taken first.
v8::Local<v8::Promise> ResolveAfter(v8::Isolate* isolate, net::NetworkContext* network_context,
                                    void (net::NetworkContext::*clear)(base::OnceClosure)) {
  binding::Promise<void> promise(isolate);
  v8::Local<v8::Promise> handle = promise.GetHandle();
  // With no network context there is nothing to empty, so this counts as done. LookUpHost and
  // MeasureHttpCache reject in the same case, having no answer to give.
  if (!network_context) {
    promise.Resolve();
    return handle;
  }
  (network_context->*clear)(
      base::BindOnce([](binding::Promise<void> promise) { promise.Resolve(); }, std::move(promise)));
  return handle;
}

}  // namespace

v8::Local<v8::Promise> Session::LookUpHost(std::string host, binding::CallArguments* args) {
  std::unique_ptr<net::ResolveHostParameters> parameters;
  // Parameters that are absent or do not convert leave the pointer null, and the lookup then runs
  // with default ones.
  if (args->next_index() < args->Length()) {
    // A bad value counts as none.
    binding::Converter<std::unique_ptr<net::ResolveHostParameters>>::FromScript(args->isolate(), args->PeekNext(),
                                                                                &parameters);
  }
  binding::Promise<v8::Local<v8::Value>> promise(args->isolate());
  v8::Local<v8::Promise> handle = promise.GetHandle();
  net::NetworkContext* network_context = context_->GetNetworkContext();
  if (!network_context) {
    promise.RejectWithErrorMessage(net::ErrorToString(net::ERR_FAILED));
    return handle;
  }
  ipc::PendingRemote<net::ResolveHostClient> client;
  // The answer object belongs to the pipe from here on, so the session keeps no record of running
  // lookups and several can run at once, each with its own promise.
  ipc::MakeSelfOwnedReceiver(
      std::unique_ptr<net::ResolveHostClient>(std::make_unique<LookupAnswer>(std::move(promise))),
      client.InitWithNewPipeAndPassReceiver());
  network_context->ResolveHost(std::move(host), 0, parameters ? *parameters : net::ResolveHostParameters(),
                               std::move(client));
  return handle;
}

v8::Local<v8::Promise> Session::MeasureHttpCache(binding::CallArguments* args) {
  binding::Promise<double> promise(args->isolate());
  v8::Local<v8::Promise> handle = promise.GetHandle();
  net::NetworkContext* network_context = context_->GetNetworkContext();
  if (!network_context) {
    promise.RejectWithErrorMessage(net::ErrorToString(net::ERR_FAILED));
    return handle;
  }
  network_context->ComputeHttpCacheSize(base::BindOnce(
      [](binding::Promise<double> promise, int64_t bytes) {
        // One number carries both outcomes: a negative value is a network error code, so -2
        // rejects with the text of ERR_FAILED, while 0 is an empty cache and resolves.
        if (bytes < 0) {
          promise.RejectWithErrorMessage(net::ErrorToString(static_cast<int>(bytes)));
        } else {
          // Scripts get a plain number, exact up to 2^53 bytes.
          promise.Resolve(static_cast<double>(bytes));
        }
      },
      std::move(promise)));
  return handle;
}

// The promise settles when the network context reports the clearing finished, not when it is
// requested.
v8::Local<v8::Promise> Session::EmptyHttpCache(binding::CallArguments* args) {
  return ResolveAfter(args->isolate(), context_->GetNetworkContext(), &net::NetworkContext::ClearHttpCache);
}

v8::Local<v8::Promise> Session::EmptyHostCache(binding::CallArguments* args) {
  return ResolveAfter(args->isolate(), context_->GetNetworkContext(), &net::NetworkContext::ClearHostCache);
}

v8::Local<v8::Promise> Session::EmptyAuthCache(binding::CallArguments* args) {
  return ResolveAfter(args->isolate(), context_->GetNetworkContext(), &net::NetworkContext::ClearHttpAuthCache);
}

// Conditions are built afresh on each call and not merged with earlier ones. A second call giving
// only `addedLatency` therefore puts the throughputs and the offline flag back to their defaults.
void Session::StartNetworkThrottling(base::Value::Dict options) {
  net::NetworkConditions conditions;
  if (std::optional<bool> offline = options.FindBool("disconnected")) conditions.offline = *offline;
  if (std::optional<double> inbound = options.FindDouble("inboundThroughput")) {
    conditions.download_throughput = *inbound;
  }
  if (std::optional<double> outbound = options.FindDouble("outboundThroughput")) {
    conditions.upload_throughput = *outbound;
  }
  // The option is in milliseconds, and fractions count: 1.5 becomes 1500 microseconds. Zero is
  // treated like a missing key.
  if (std::optional<double> latency = options.FindDouble("addedLatency"); latency && *latency != 0) {
    conditions.latency = base::TimeDelta::FromMicrosecondsD(*latency * 1000);
  }
  if (net::NetworkContext* network_context = context_->GetNetworkContext()) {
    // StopNetworkThrottling must use this same token, or it would not reach the conditions set
    // here.
    network_context->SetNetworkConditions(throttling_token_, conditions);
  }
}

// Throttling ends by setting default conditions under the session's token; calling this without an
// earlier start does the same.
void Session::StopNetworkThrottling() {
  if (net::NetworkContext* network_context = context_->GetNetworkContext()) {
    network_context->SetNetworkConditions(throttling_token_, net::NetworkConditions());
  }
}

void Session::SetIntegratedAuthServers(std::string servers) {
  // The preferences are passed as one record, so both switches are read again here to go along
  // with the new server list. Without a command line the negotiate port is off and NTLMv2 is on,
  // the same as when neither switch is given.
  const base::CommandLine* command_line =
      base::CommandLine::InitializedForCurrentProcess() ? base::CommandLine::ForCurrentProcess() : nullptr;
  net::SetHttpAuthPreferences(
      {.server_allowlist = std::move(servers),
       .enable_negotiate_port = command_line && command_line->HasSwitch(kEnableNegotiatePortSwitch),
       .ntlm_v2_enabled = !command_line || !command_line->HasSwitch(kDisableNtlmV2Switch)});
}

void Session::OpenSocketsAhead(base::Value::Dict options, binding::CallArguments* args) {
  const std::string* target = options.FindString("target");
  // A missing or non-string `target` becomes an empty URL, which is invalid and so throws below
  // like a malformed one.
  const net::Url url(target ? *target : std::string());
  if (!url.is_valid()) return args->ThrowErrorMessage(kOpenSocketsAheadUrlError);
  int32_t count = 1;
  // A count that is not a number is ignored and one socket is asked for; only a number out of
  // range throws.
  if (const base::Value* given = options.Find("socketCount"); given && (given->is_int() || given->is_double())) {
    const double value = given->GetDouble();
    // The range is tested on the double, before the cast, because converting a double that int32_t
    // cannot hold is undefined. The cast then drops any fraction, so an accepted 2.9 asks for 2
    // sockets.
    if (value < kMinimumSocketsAhead || value > kMaximumSocketsAhead) {
      return args->ThrowErrorMessage(kOpenSocketsAheadCountError);
    }
    count = static_cast<int32_t>(value);
  }
  // The arguments are checked first, so bad ones throw even when there is no network context; good
  // ones then do nothing.
  if (net::NetworkContext* network_context = context_->GetNetworkContext()) {
    network_context->Preconnect({.url = url, .socket_count = count});
  }
}

}  // namespace api
