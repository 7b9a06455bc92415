/*
 * Backs the page's fetch, XMLHttpRequest, EventSource, WebSocket and form data with native
 * functions that the network script calls. InstallNetworkMembers puts these functions on one
 * object, runs the script and hands it the global and that object. A request goes from Load, which
 * checks that it may start, through the frame's loader to FinishLoad, which checks that the answer
 * may be read, and ends in Answer, which calls the script back with an object or null. Sockets are
 * known to the script by an id from the frame's WebSocketChannels, so no native pointer crosses
 * over. Bytes cross as ArrayBuffers, copied each way.
 */
#include "engine/renderer/web/network_members.h"

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/net/net_errors.h"
#include "engine/renderer/dom/node.h"
#include "engine/renderer/web/cors_read_check.h"
#include "engine/renderer/web/form_data_entries.h"
#include "engine/renderer/web/frame.h"
#include "engine/renderer/web/frame_client.h"
#include "engine/renderer/web/frame_script_contexts.h"
#include "engine/renderer/web/network_members_script.h"
#include "engine/renderer/web/node_wrapper_table.h"
#include "engine/renderer/web/script_text.h"
#include "engine/renderer/web/uncaught_exception.h"
#include "engine/renderer/web/window_page_members.h"

namespace web {
namespace {

// While a native callback runs, V8's current context is that of the called function, so this finds
// the frame whose members were installed there. Null means the context has no frame; the callers
// here test for it before they touch anything.
Frame* CallingFrame(const v8::FunctionCallbackInfo<v8::Value>& info) {
  FrameScriptContexts* contexts = FrameScriptContexts::FromContext(info.GetIsolate()->GetCurrentContext());
  return contexts ? contexts->frame() : nullptr;
}

// The function is created in the given context, which is what CallingFrame later reads back. A
// failure to create or set it ends the process through the checked calls.
void SetFunction(v8::Local<v8::Context> context, v8::Local<v8::Object> target, const char* name,
                 v8::FunctionCallback callback) {
  v8::Local<v8::Function> function = v8::Function::New(context, callback).ToLocalChecked();
  target->Set(context, ScriptText(context->GetIsolate(), name), function).Check();
}

// The message carries the frame's URL as its source and 0 as its line. A frame without a client
// drops it.
void ConsoleError(Frame& frame, const std::string& text) {
  if (frame.client()) frame.client()->DidAddConsoleMessage(frame, ConsoleLevel::kError, text, 0, frame.url().spec());
}

// Takes an ArrayBuffer only: null gives no bytes, and so does a typed array, which is why the
// script passes a view's buffer. A null body and an empty one are therefore the same to the
// callers.
std::vector<uint8_t> BytesOf(v8::Local<v8::Value> value) {
  if (!value->IsArrayBuffer()) return {};
  std::shared_ptr<v8::BackingStore> store = value.As<v8::ArrayBuffer>()->GetBackingStore();
  const auto* data = static_cast<const uint8_t*>(store->Data());
  return std::vector<uint8_t>(data, data + store->ByteLength());
}

v8::Local<v8::ArrayBuffer> ArrayBufferOf(v8::Isolate* isolate, const std::vector<uint8_t>& bytes) {
  v8::Local<v8::ArrayBuffer> buffer = v8::ArrayBuffer::New(isolate, bytes.size());
  // An empty vector may have a null data pointer, which memcpy must not be given even for a length
  // of 0.
  if (!bytes.empty()) std::memcpy(buffer->GetBackingStore()->Data(), bytes.data(), bytes.size());
  return buffer;
}

// The script compares these words ("opaque" makes it hide the answer) and shows them as
// Response.type, so they are part of its contract.
const char* TaintingName(ResponseTainting tainting) {
  switch (tainting) {
    case ResponseTainting::kBasic:
      return "basic";
    case ResponseTainting::kCors:
      return "cors";
    case ResponseTainting::kOpaque:
      return "opaque";
  }
  return "basic";
}

// The page's side of one load: where its answer goes once the frame's loader has it.
struct PendingLoad {
  v8::Isolate* isolate;
  // Global handles, because an asynchronous load ends after the handle scope of the call to Load
  // is gone.
  v8::Global<v8::Context> context;
  v8::Global<v8::Function> callback;
  // Lets FinishLoad ask the frame whether this world still has the same context.
  int world_id;
  // The URL as asked for; FinishLoad compares it with the answer's URL to tell whether there was a
  // redirect.
  net::Url url;
  std::string method;
  FetchApi api;
  FetchMode mode;
  bool synchronous;
};

// Calls the script back with one argument, the answer object or null. The two kinds of load differ
// in who gets an exception: a synchronous one leaves it pending for the script that called send(),
// which is how XMLHttpRequest throws its NetworkError.
void Answer(Frame* frame, PendingLoad& load, v8::Local<v8::Value> answer) {
  v8::Isolate* isolate = load.isolate;
  v8::Local<v8::Context> context = load.context.Get(isolate);
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Value> ignored;
  if (load.synchronous) {
    // The callback may throw: the exception is the waiting script's.
    (void)load.callback.Get(isolate)->Call(context, v8::Undefined(isolate), 1, &answer).ToLocal(&ignored);
    return;
  }
  // An asynchronous answer has no script waiting for it, so an exception of the callback is caught
  // here and reported as uncaught.
  v8::TryCatch try_catch(isolate);
  if (load.callback.Get(isolate)->Call(context, v8::Undefined(isolate), 1, &answer).ToLocal(&ignored)) return;
  if (try_catch.HasCaught()) ReportUncaughtException(context, try_catch.Exception(), try_catch.Message());
}

// Owns the load and frees it on return. A network error is sorted out first, since there is then
// no response to check; the read check comes before any of the response is turned into script
// values.
void FinishLoad(Frame* frame, std::unique_ptr<PendingLoad> load, ResourceFetchResponse response) {
  v8::Isolate* isolate = load->isolate;
  // The loader may call this from a task of its own, where no handle scope is open.
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = load->context.Get(isolate);
  // The context may have gone while the frame stayed (an isolated world released alone).
  if (frame->script_contexts().ExistingContext(load->world_id) != context) return;
  v8::Context::Scope context_scope(context);
  // From a task of its own the answer's promise reactions run when it is over; a synchronous request's run
  // with the script that waits for it.
  std::optional<v8::MicrotasksScope> microtasks;
  // Declared after the context scope, so it is destroyed first and the microtasks run, after the
  // callback has returned, with the context still entered.
  if (!load->synchronous) microtasks.emplace(isolate, v8::MicrotasksScope::kRunMicrotasks);
  if (response.net_error != net::OK) {
    ConsoleError(*frame, "Failed to load resource: " + net::ErrorToString(response.net_error));
    Answer(frame, *load, v8::Null(isolate));
    return;
  }
  // A refusal gives the script the same null as a network failure; only the console text tells
  // them apart.
  const FetchDecision read = CheckResponseRead(frame->origin(), load->url, response, load->api, load->mode);
  if (read.refusal) {
    ConsoleError(*frame, *read.refusal);
    Answer(frame, *load, v8::Null(isolate));
    return;
  }
  v8::Local<v8::Object> answer = v8::Object::New(isolate);
  // Names and values alternate in a flat array, as headersFromList reads them: two headers give a
  // length of 4, with the second name at index 2.
  v8::Local<v8::Array> headers = v8::Array::New(isolate, static_cast<int>(response.headers.size() * 2));
  uint32_t index = 0;
  for (const auto& [name, value] : response.headers) {
    headers->Set(context, index++, ScriptText(isolate, name)).Check();
    headers->Set(context, index++, ScriptText(isolate, value)).Check();
  }
  // An answer without a valid URL of its own counts as coming from the URL asked for, and then
  // "redirected" is false.
  const net::Url& final_url = response.url.is_valid() ? response.url : load->url;
  auto set = [&](const char* name, v8::Local<v8::Value> value) {
    answer->Set(context, ScriptText(isolate, name), value).Check();
  };
  set("status", v8::Integer::New(isolate, response.status));
  set("statusText", ScriptText(isolate, response.status_text));
  set("headers", headers);
  set("url", ScriptText(isolate, final_url.spec()));
  set("redirected", v8::Boolean::New(isolate, final_url.spec() != load->url.spec()));
  set("body", ArrayBufferOf(isolate, response.body));
  set("tainting", ScriptText(isolate, TaintingName(read.tainting)));
  // The object holds the status, headers and body whatever the tainting is; for an opaque answer
  // the script blanks them, as responseFromLoad does.
  Answer(frame, *load, answer);
}

// load(method, url, headers, body, mode, api, synchronous, callback): the one road of the page's requests.
void Load(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  Frame* frame = CallingFrame(info);
  // Returns without calling back when the arguments do not fit, so the script must pass all eight,
  // with an array of headers even when there are none.
  if (!frame || info.Length() < 8 || !info[7]->IsFunction() || !info[2]->IsArray()) return;
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  auto load = std::make_unique<PendingLoad>();
  load->isolate = isolate;
  load->context.Reset(isolate, context);
  load->callback.Reset(isolate, info[7].As<v8::Function>());
  load->world_id = FrameScriptContexts::WorldIdOf(context);
  load->method = Utf8Of(isolate, info[0]);
  load->url = net::Url(Utf8Of(isolate, info[1]));
  // The number comes from the script's table (cors 0, no-cors 1, same-origin 2), so the values of
  // FetchMode must agree with it. What does not convert to a number becomes 0.
  load->mode = static_cast<FetchMode>(info[4]->Int32Value(context).FromMaybe(0));
  // EventSource passes 0 as well, so its requests are checked as those of fetch.
  load->api = info[5]->Int32Value(context).FromMaybe(0) == 1 ? FetchApi::kXmlHttpRequest : FetchApi::kFetch;
  load->synchronous = info[6]->IsTrue();

  // Checked before the loader hears of the request. A refusal is answered from within this call,
  // so the callback has run by the time load() returns, for an asynchronous request too.
  const FetchDecision start = CheckRequestStart(frame->url(), frame->origin(), load->url, load->api, load->mode);
  if (start.refusal) {
    ConsoleError(*frame, *start.refusal);
    Answer(frame, *load, v8::Null(isolate));
    return;
  }
  ResourceFetchRequest request;
  request.method = load->method;
  request.url = load->url;
  request.synchronous = load->synchronous;
  v8::Local<v8::Array> headers = info[2].As<v8::Array>();
  // Adding to i, not subtracting from the length, keeps an empty array from wrapping around. A
  // name without a value is dropped: of 5 items the pairs at 0 and 2 are read and the last is
  // left.
  for (uint32_t i = 0; i + 1 < headers->Length(); i += 2) {
    request.headers.emplace_back(Utf8Of(isolate, headers->Get(context, i).ToLocalChecked()),
                                 Utf8Of(isolate, headers->Get(context, i + 1).ToLocalChecked()));
  }
  // The page cannot set this header, since the script refuses "origin" as a forbidden name, so it
  // is added here for a request to another origin. A data: URL has no server to tell.
  if (!load->url.SchemeIs("data") && !net::Origin::Create(load->url).IsSameOriginWith(frame->origin())) {
    request.headers.emplace_back("Origin", OriginHeaderValue(frame->origin()));
  }
  request.body = BytesOf(info[3]);
  // The load moves into the callback and must not be used after this line. The frame is bound as a
  // plain pointer, so it has to be alive whenever the loader runs the callback.
  frame->subresource_loader().Start(std::move(request), false, base::BindOnce(&FinishLoad, frame, std::move(load)));
}

// The entries a form submits: [name, value, ...] of its named controls in tree order; null for no form.
void FormEntries(const v8::FunctionCallbackInfo<v8::Value>& info) {
  dom::Node* form = info.Length() > 0 ? NodeWrapperTable::NodeOf(info[0]) : nullptr;
  // The script turns null into a TypeError. A form with nothing to submit gives an empty array
  // instead, which makes an empty FormData.
  if (!form || !form->IsHtmlElement("form")) {
    info.GetReturnValue().SetNull();
    return;
  }
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> entries = v8::Array::New(isolate);
  uint32_t index = 0;
  for (const auto& [name, value] : FormDataEntries(*form)) {
    entries->Set(context, index++, ScriptText(isolate, name)).Check();
    entries->Set(context, index++, ScriptText(isolate, value)).Check();
  }
  info.GetReturnValue().Set(entries);
}

// Registers the script's handlers first, then asks the client for a connection. The id is returned
// whether or not there is one, and a missing connection is reported later through the same
// handlers.
void OpenWebSocket(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  Frame* frame = CallingFrame(info);
  if (!frame || info.Length() < 3 || !info[1]->IsArray() || !info[2]->IsObject()) return;
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  const net::Url url(Utf8Of(isolate, info[0]));
  std::vector<std::string> protocols;
  v8::Local<v8::Array> list = info[1].As<v8::Array>();
  for (uint32_t i = 0; i < list->Length(); ++i)
    protocols.push_back(Utf8Of(isolate, list->Get(context, i).ToLocalChecked()));
  WebSocketChannels& sockets = frame->web_sockets();
  // The id must exist before the channel, because the channel is created with the client that
  // belongs to it.
  const int id = sockets.Add(context, info[2].As<v8::Object>());
  info.GetReturnValue().Set(id);
  std::unique_ptr<WebSocketChannel> channel =
      frame->client() ? frame->client()->CreateWebSocketChannel(*frame, url, protocols, sockets.ClientOf(id)) : nullptr;
  if (channel) {
    sockets.SetChannel(id, std::move(channel));
    return;
  }
  // No connection to give: the page hears the failure after its constructor returned, as of a refused one.
  ConsoleError(*frame, "WebSocket connection to '" + url.spec() + "' failed: ");
  v8::Local<v8::Function> fail =
      v8::Function::New(
          context,
          [](const v8::FunctionCallbackInfo<v8::Value>& info) {
            // Frame and client are looked up again by id when the microtask runs, since either may
            // have gone by then. Code 1006 is the WebSocket protocol's abnormal closure; with it
            // the script fires "error" and then "close", or "close" alone if the page had already
            // called close().
            Frame* frame = CallingFrame(info);
            const int id = info.Data()->Int32Value(info.GetIsolate()->GetCurrentContext()).FromMaybe(0);
            if (WebSocketChannelClient* client = frame ? frame->web_sockets().ClientOf(id) : nullptr)
              client->DidClose(false, 1006, std::string());
          },
          v8::Integer::New(isolate, id))
          .ToLocalChecked();
  // Deferred because the page can set its handlers only once the constructor has returned.
  isolate->EnqueueMicrotask(fail);
}

// Text arrives as UTF-8 bytes too, so the flag alone tells a binary message from a text one. An id
// without a channel is ignored.
void SendWebSocket(const v8::FunctionCallbackInfo<v8::Value>& info) {
  Frame* frame = CallingFrame(info);
  if (!frame || info.Length() < 3) return;
  const int id = info[0]->Int32Value(info.GetIsolate()->GetCurrentContext()).FromMaybe(0);
  if (WebSocketChannel* channel = frame->web_sockets().ChannelOf(id))
    channel->Send(info[1]->IsTrue(), BytesOf(info[2]));
}

void CloseWebSocket(const v8::FunctionCallbackInfo<v8::Value>& info) {
  Frame* frame = CallingFrame(info);
  if (!frame || info.Length() < 3) return;
  v8::Local<v8::Context> context = info.GetIsolate()->GetCurrentContext();
  const int id = info[0]->Int32Value(context).FromMaybe(0);
  if (WebSocketChannel* channel = frame->web_sockets().ChannelOf(id)) {
    // 1005 is the protocol's code for "no status given", which the script also passes when the
    // page names no code. The limits on code and reason (1000 or 3000 to 4999, at most 123 bytes)
    // are checked in the script, not here.
    channel->Close(info[1]->Int32Value(context).FromMaybe(1005), Utf8Of(info.GetIsolate(), info[2]));
  }
}

}  // namespace

// The native object is passed to the script as an argument and not set on the global, so page code
// does not find it there.
void InstallNetworkMembers(Frame& frame, v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope scope(isolate);
  v8::Local<v8::Object> native = v8::Object::New(isolate);
  SetFunction(context, native, "load", &Load);
  SetFunction(context, native, "resolve", [](const v8::FunctionCallbackInfo<v8::Value>& info) {
    Frame* frame = CallingFrame(info);
    if (!frame || info.Length() < 1) return;
    const net::Url url = frame->url().Resolve(Utf8Of(info.GetIsolate(), info[0]));
    // An invalid URL leaves the result undefined, which the script tests for to throw its own
    // error.
    if (url.is_valid()) info.GetReturnValue().Set(ScriptText(info.GetIsolate(), url.spec()));
  });
  SetFunction(context, native, "originOf", [](const v8::FunctionCallbackInfo<v8::Value>& info) {
    const net::Url url(Utf8Of(info.GetIsolate(), info[0]));
    info.GetReturnValue().Set(ScriptText(info.GetIsolate(), OriginHeaderValue(net::Origin::Create(url))));
  });
  SetFunction(context, native, "encodeText", [](const v8::FunctionCallbackInfo<v8::Value>& info) {
    const std::string text = Utf8Of(info.GetIsolate(), info[0]);
    info.GetReturnValue().Set(ArrayBufferOf(info.GetIsolate(), std::vector<uint8_t>(text.begin(), text.end())));
  });
  // UTF-8, a byte-order mark dropped; what does not decode becomes U+FFFD.
  SetFunction(context, native, "decodeText", [](const v8::FunctionCallbackInfo<v8::Value>& info) {
    std::vector<uint8_t> bytes = BytesOf(info[0]);
    // For the bytes EF BB BF 41 the start is 3 and one byte is decoded, giving "A". Fewer than 3
    // bytes cannot hold the mark and are decoded whole.
    size_t start = bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
    v8::Local<v8::String> text;
    // The length is given, so a zero byte does not end the text. If V8 cannot make the string, the
    // result stays undefined.
    if (v8::String::NewFromUtf8(info.GetIsolate(), reinterpret_cast<const char*>(bytes.data() + start),
                                v8::NewStringType::kNormal, static_cast<int>(bytes.size() - start))
            .ToLocal(&text)) {
      info.GetReturnValue().Set(text);
    }
  });
  SetFunction(context, native, "consoleError", [](const v8::FunctionCallbackInfo<v8::Value>& info) {
    if (Frame* frame = CallingFrame(info)) ConsoleError(*frame, Utf8Of(info.GetIsolate(), info[0]));
  });
  SetFunction(context, native, "reportError", &ReportListenerError);
  SetFunction(context, native, "formEntries", &FormEntries);
  SetFunction(context, native, "openWebSocket", &OpenWebSocket);
  SetFunction(context, native, "sendWebSocket", &SendWebSocket);
  SetFunction(context, native, "closeWebSocket", &CloseWebSocket);
  // The source is a function expression in parentheses, so running it installs nothing yet and
  // only yields the function to call.
  v8::Local<v8::Script> script =
      v8::Script::Compile(context, ScriptText(isolate, kNetworkMembersScript)).ToLocalChecked();
  v8::Local<v8::Function> install = script->Run(context).ToLocalChecked().As<v8::Function>();
  v8::Local<v8::Value> args[] = {context->Global(), native};
  // An exception during the installation ends the process here, so no context goes on with half of
  // its members.
  install->Call(context, v8::Undefined(isolate), 2, args).ToLocalChecked();
}

}  // namespace web
