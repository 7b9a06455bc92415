/*
 * Offers scripts network helpers that answer at once, a factory for outbound requests, and host
 * lookup through a promise. A lookup starts in ResolveHost and ends in SettleResolution, which is
 * bound to the request as its callback. That callback owns the promise and a hold on the event
 * loop, so both last until the answer arrives.
 */
#include "src/common/api/net_module.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/files/file_path.h"
#include "engine/base/functional/bind.h"
#include "engine/net/file_url.h"
#include "engine/net/host_lookup_request.h"
#include "engine/net/http_util.h"
#include "engine/net/net_errors.h"
#include "engine/net/network_state.h"
#include "engine/net/url.h"
#include "src/binding/call_arguments.h"
#include "src/binding/dictionary.h"
#include "src/binding/error_raiser.h"
#include "src/binding/file_path_converter.h"
#include "src/binding/module_exports.h"
#include "src/binding/network_record_converter.h"
#include "src/binding/promise.h"
#include "src/binding/url_converter.h"
#include "src/common/api/outbound_request.h"
#include "src/runtime/event_loop_task_runner.h"

namespace api {
namespace {

constexpr char kNotALocalPathMessage[] = "Failed to convert URL to file path";

bool IsOnline() { return !net::NetworkState::IsOffline(); }

bool IsValidHeaderName(std::string name) { return net::HttpUtil::IsValidHeaderName(name); }

bool IsValidHeaderValue(std::string value) { return net::HttpUtil::IsValidHeaderValue(value); }

// A URL that names no local path raises an error and returns an empty value; otherwise the path
// goes through the same converter that other path results use.
v8::Local<v8::Value> FileUrlToFilePath(binding::ErrorRaiser errors, net::Url url) {
  base::FilePath path;
  if (!net::FileUrlToFilePath(url, &path)) {
    errors.ThrowError(kNotALocalPathMessage);
    return {};
  }
  return binding::Converter<base::FilePath>::ToScript(errors.isolate(), path);
}

// Each way through settles the promise once: an error rejects, an empty list rejects, addresses
// resolve. The unnamed keep-alive is here only for its lifetime: it is released when the call is
// over, and the loop may then end.
void SettleResolution(binding::Promise<v8::Local<v8::Value>> promise,
                      runtime::EventLoopTaskRunner::KeepAlive /*until settled*/, int error,
                      std::vector<net::IPEndPoint> addresses) {
  if (error != net::OK) {
    promise.RejectWithErrorMessage(net::ErrorToString(error));
    return;
  }
  // A success without addresses answers nothing a script could use: it rejects, as a failure does.
  if (addresses.empty()) {
    promise.RejectWithErrorMessage(net::ErrorToString(net::ERR_NAME_NOT_RESOLVED));
    return;
  }
  // The objects built below need a handle scope and a current context, and a lookup callback
  // cannot count on its caller for either. The promise's own context is used, so the result
  // belongs to the script that asked.
  v8::Isolate* isolate = promise.isolate();
  v8::HandleScope scope(isolate);
  v8::Context::Scope context_scope(promise.GetContext());
  std::vector<v8::Local<v8::Value>> endpoints;
  for (const net::IPEndPoint& address : addresses) {
    endpoints.push_back(binding::Converter<net::IPEndPoint>::ToScript(isolate, address));
  }
  binding::Dictionary result = binding::Dictionary::CreateEmpty(isolate);
  // Scripts get one object with an `endpoints` array, in the order the lookup gave the addresses.
  result.Set("endpoints", v8::Local<v8::Value>(v8::Array::New(isolate, endpoints.data(), endpoints.size())));
  promise.Resolve(result.GetHandle());
}

// The parameters are an optional second argument. If it is missing or does not convert,
// `parameters` stays null and the lookup still runs; this function raises no error for it.
v8::Local<v8::Promise> ResolveHost(binding::CallArguments* args, std::string host) {
  std::unique_ptr<net::ResolveHostParameters> parameters;
  if (args->next_index() < args->Length()) {
    std::unique_ptr<net::ResolveHostParameters> given;
    if (binding::Converter<std::unique_ptr<net::ResolveHostParameters>>::FromScript(args->isolate(), args->PeekNext(),
                                                                                    &given)) {
      parameters = std::move(given);
    }
  }
  binding::Promise<v8::Local<v8::Value>> promise(args->isolate());
  // Must be taken before the promise moves into the callback below, since `promise` is not usable
  // after that.
  v8::Local<v8::Promise> handle = promise.GetHandle();
  // The hold on the loop is taken now, while the script's loop is current. Without it a script
  // with no other work could see its loop end before the answer came.
  auto request = base::MakeRefCounted<net::HostLookupRequest>(
      std::move(host), std::move(parameters),
      base::BindOnce(&SettleResolution, std::move(promise), runtime::EventLoopTaskRunner::KeepCurrentLoopAlive()));
  request->Run();
  return handle;
}

}  // namespace

void InitializeNetModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> /*module*/, v8::Local<v8::Context> context,
                         void* /*priv*/) {
  // The request factory takes the raw call arguments and checks them itself; the other functions,
  // apart from the lookup's optional argument, have theirs converted by the binding layer before
  // they run.
  binding::ModuleExports(exports, context)
      .SetMethod("isOnline", &IsOnline)
      .SetMethod("isValidHeaderName", &IsValidHeaderName)
      .SetMethod("isValidHeaderValue", &IsValidHeaderValue)
      .SetMethod(kOutboundRequestFactoryName, &OutboundRequest::Create)
      .SetMethod("fileURLToFilePath", &FileUrlToFilePath)
      .SetMethod("resolveHost", &ResolveHost);
}

}  // namespace api
