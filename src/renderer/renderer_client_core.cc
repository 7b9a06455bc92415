#include "src/renderer/renderer_client_core.h"

#include <memory>
#include <string>

#include "engine/base/logging.h"
#include "engine/base/process/command_line.h"
#include "engine/gin/isolate_holder.h"
#include "engine/renderer/web/frame.h"
#include "engine/renderer/web/renderer_isolate.h"
#include "src/renderer/frame_script_observer.h"
#include "src/renderer/renderer_api_handler.h"
#include "src/renderer/world_ids.h"

namespace renderer {
namespace {

RendererClientCore* g_client = nullptr;

v8::Local<v8::String> Text(v8::Isolate* isolate, const char* text) {
  return v8::String::NewFromUtf8(isolate, text).ToLocalChecked();
}

std::string ReadRendererClientId() {
  if (!base::CommandLine::InitializedForCurrentProcess()) return std::string();
  return base::CommandLine::ForCurrentProcess()->GetSwitchValueASCII(kRendererClientIdSwitch);
}

}  // namespace

RendererClientCore::RendererClientCore() : renderer_client_id_(ReadRendererClientId()) {
  CHECK(!g_client) << "one renderer client per process";
  g_client = this;
  web::SetScriptMessageCodec(&message_codec_);
}

RendererClientCore::~RendererClientCore() {
  web::SetScriptMessageCodec(nullptr);
  g_client = nullptr;
}

// static
RendererClientCore* RendererClientCore::Get() { return g_client; }

void RendererClientCore::RenderThreadStarted() {
  web::RendererIsolate* renderer_isolate = web::RendererIsolate::Current();
  CHECK(renderer_isolate);
  isolate_holder_ = std::make_unique<gin::IsolateHolder>(renderer_isolate->isolate(), renderer_isolate->allocator());
}

void RendererClientCore::RenderThreadWillEnd() {
  if (!isolate_holder_) return;
  // Wrappers and template caches let go of their handles while the isolate still runs tasks.
  isolate_holder_->isolate_data()->NotifyIsolateWillBeDisposed();
  isolate_holder_.reset();
}

void RendererClientCore::RenderFrameCreated(web::Frame& frame) {
  frame.AddOwnedObserver(std::make_unique<FrameScriptObserver>(frame, *this));
  frame.AddOwnedObserver(std::make_unique<RendererApiHandler>(frame, RuntimeWorldId(frame)));
}

// static
int RendererClientCore::RuntimeWorldId(const web::Frame& frame) {
  return frame.settings().context_isolation ? kIsolatedWorldId : kMainWorldId;
}

// static
v8::Local<v8::Context> RendererClientCore::GetContext(web::Frame& frame) {
  return frame.script_contexts().ExistingContext(RuntimeWorldId(frame));
}

// static
bool RendererClientCore::ShouldLoadScriptRuntime(web::Frame& frame) {
  if (frame.parent() && !frame.settings().script_runtime_in_sub_frames) return false;
  return !IsWebViewFrame(frame);
}

// static
bool RendererClientCore::IsWebViewFrame(web::Frame& frame) {
  if (!frame.parent()) return false;
  v8::Local<v8::Context> context = GetContext(frame);
  if (context.IsEmpty()) return false;
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> element;
  if (!context->Global()->Get(context, Text(isolate, "frameElement")).ToLocal(&element) || !element->IsObject()) {
    return false;
  }
  v8::Local<v8::Value> mark;
  v8::Local<v8::Private> key = v8::Private::ForApi(isolate, Text(isolate, kWebViewMarkKey));
  return element.As<v8::Object>()->GetPrivate(context, key).ToLocal(&mark) && mark->IsTrue();
}

void RendererClientCore::BindProcess(v8::Isolate* isolate, v8::Local<v8::Object> process, web::Frame& frame) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  const std::string context_id = renderer_client_id_ + "-" + std::to_string(++next_context_number_);
  const auto read_only = static_cast<v8::PropertyAttribute>(v8::ReadOnly | v8::DontDelete);
  CHECK(process
            ->DefineOwnProperty(context, Text(isolate, kIsMainFrameProperty),
                                v8::Boolean::New(isolate, frame.parent() == nullptr), read_only)
            .FromMaybe(false));
  CHECK(process
            ->DefineOwnProperty(context, Text(isolate, kContextIsolatedProperty),
                                v8::Boolean::New(isolate, frame.settings().context_isolation), read_only)
            .FromMaybe(false));
  CHECK(
      process
          ->DefineOwnProperty(context, Text(isolate, kContextIdProperty), Text(isolate, context_id.c_str()), read_only)
          .FromMaybe(false));
}

}  // namespace renderer
