#include "engine/renderer/web/web_socket_channels.h"

#include <cstring>
#include <utility>

#include "engine/renderer/web/script_text.h"

namespace web {

class WebSocketChannels::Socket : public WebSocketChannelClient {
 public:
  Socket(WebSocketChannels& owner, int id, v8::Local<v8::Context> context, v8::Local<v8::Object> handlers)
      : owner_(owner),
        id_(id),
        isolate_(context->GetIsolate()),
        context_(isolate_, context),
        handlers_(isolate_, handlers) {}

  void set_channel(std::unique_ptr<WebSocketChannel> channel) { channel_ = std::move(channel); }
  WebSocketChannel* channel() const { return channel_.get(); }

  void DidConnect(const std::string& protocol, const std::string& extensions) override {
    v8::HandleScope scope(isolate_);
    Call("connected", {ScriptText(isolate_, protocol), ScriptText(isolate_, extensions)});
  }
  void DidReceiveMessage(bool binary, std::vector<uint8_t> payload) override {
    v8::HandleScope scope(isolate_);
    v8::Local<v8::ArrayBuffer> buffer = v8::ArrayBuffer::New(isolate_, payload.size());
    if (!payload.empty()) std::memcpy(buffer->GetBackingStore()->Data(), payload.data(), payload.size());
    Call("message", {v8::Boolean::New(isolate_, binary), buffer});
  }
  void DidSend(uint64_t bytes) override {
    v8::HandleScope scope(isolate_);
    Call("sent", {v8::Number::New(isolate_, static_cast<double>(bytes))});
  }
  void DidClose(bool was_clean, int code, const std::string& reason) override {
    v8::HandleScope scope(isolate_);
    Call("closed",
         {v8::Boolean::New(isolate_, was_clean), v8::Integer::New(isolate_, code), ScriptText(isolate_, reason)});
    owner_.Remove(id_);  // destroys this
  }

 private:
  void Call(const char* name, std::vector<v8::Local<v8::Value>> args) {
    v8::Local<v8::Context> context = context_.Get(isolate_);
    v8::Context::Scope context_scope(context);
    v8::MicrotasksScope microtasks(isolate_, v8::MicrotasksScope::kRunMicrotasks);
    v8::TryCatch try_catch(isolate_);
    v8::Local<v8::Value> handler;
    if (!handlers_.Get(isolate_)->Get(context, ScriptText(isolate_, name)).ToLocal(&handler) || !handler->IsFunction())
      return;
    v8::Local<v8::Value> ignored;
    (void)handler.As<v8::Function>()
        ->Call(context, v8::Undefined(isolate_), static_cast<int>(args.size()), args.data())
        .ToLocal(&ignored);
  }

  WebSocketChannels& owner_;
  const int id_;
  v8::Isolate* const isolate_;
  v8::Global<v8::Context> context_;
  v8::Global<v8::Object> handlers_;
  std::unique_ptr<WebSocketChannel> channel_;
};

WebSocketChannels::WebSocketChannels() = default;
WebSocketChannels::~WebSocketChannels() = default;

int WebSocketChannels::Add(v8::Local<v8::Context> context, v8::Local<v8::Object> handlers) {
  const int id = next_id_++;
  sockets_.emplace(id, std::make_unique<Socket>(*this, id, context, handlers));
  return id;
}

WebSocketChannelClient* WebSocketChannels::ClientOf(int id) {
  auto found = sockets_.find(id);
  return found == sockets_.end() ? nullptr : found->second.get();
}

void WebSocketChannels::SetChannel(int id, std::unique_ptr<WebSocketChannel> channel) {
  if (auto found = sockets_.find(id); found != sockets_.end()) found->second->set_channel(std::move(channel));
}

WebSocketChannel* WebSocketChannels::ChannelOf(int id) {
  auto found = sockets_.find(id);
  return found == sockets_.end() ? nullptr : found->second->channel();
}

void WebSocketChannels::Remove(int id) { sockets_.erase(id); }

void WebSocketChannels::CloseAll() {
  // The page's objects hear nothing more: their document is going.
  sockets_.clear();
}

}  // namespace web
