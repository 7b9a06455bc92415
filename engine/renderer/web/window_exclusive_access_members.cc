#include "engine/renderer/web/window_exclusive_access_members.h"

#include <string>
#include <vector>

#include "engine/renderer/web/frame.h"
#include "engine/renderer/web/frame_client.h"
#include "engine/renderer/web/frame_script_contexts.h"
#include "engine/renderer/web/script_text.h"

namespace web {
namespace {

constexpr char kNotAllowedError[] = "NotAllowedError";
constexpr char kInvalidStateError[] = "InvalidStateError";

Frame* CallingFrame(const v8::FunctionCallbackInfo<v8::Value>& info) {
  FrameScriptContexts* contexts = FrameScriptContexts::FromContext(info.GetIsolate()->GetCurrentContext());
  return contexts ? contexts->frame() : nullptr;
}

// A promise of the calling context, settled before the member returns.
class SettledPromise {
 public:
  explicit SettledPromise(const v8::FunctionCallbackInfo<v8::Value>& info)
      : info_(info), context_(info.GetIsolate()->GetCurrentContext()) {
    resolver_ = v8::Promise::Resolver::New(context_).ToLocalChecked();
    info.GetReturnValue().Set(resolver_->GetPromise());
  }
  void Resolve(v8::Local<v8::Value> value) { resolver_->Resolve(context_, value).Check(); }
  void Resolve() { Resolve(v8::Undefined(info_.GetIsolate())); }
  void Reject(const char* name, const std::string& message) {
    v8::Isolate* isolate = info_.GetIsolate();
    v8::Local<v8::Object> error = v8::Exception::Error(ScriptText(isolate, message)).As<v8::Object>();
    error->Set(context_, ScriptText(isolate, "name"), ScriptText(isolate, name)).Check();
    resolver_->Reject(context_, error).Check();
  }

 private:
  const v8::FunctionCallbackInfo<v8::Value>& info_;
  v8::Local<v8::Context> context_;
  v8::Local<v8::Promise::Resolver> resolver_;
};

void SetFunction(v8::Local<v8::Context> context, v8::Local<v8::Object> target, const char* name,
                 v8::FunctionCallback callback) {
  target->Set(context, ScriptText(context->GetIsolate(), name), v8::Function::New(context, callback).ToLocalChecked())
      .Check();
}

bool OptionIsTrue(v8::Local<v8::Context> context, v8::Local<v8::Value> options, const char* key) {
  v8::Local<v8::Value> value;
  if (!options->IsObject() ||
      !options.As<v8::Object>()->Get(context, ScriptText(context->GetIsolate(), key)).ToLocal(&value)) {
    return false;
  }
  return value->BooleanValue(context->GetIsolate());
}

void GetUserMedia(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  SettledPromise promise(info);
  Frame* frame = CallingFrame(info);
  v8::Local<v8::Value> options = info.Length() > 0 ? info[0] : v8::Undefined(isolate).As<v8::Value>();
  const bool audio = OptionIsTrue(context, options, "audio");
  const bool video = OptionIsTrue(context, options, "video");
  if (!audio && !video) return promise.Reject("TypeError", "At least one of audio and video must be requested");
  FrameClient::MediaAnswer answer;
  if (frame && frame->client()) answer = frame->client()->RequestMediaAccess(*frame, audio, video);
  if (answer.no_device) return promise.Reject("NotFoundError", "Requested device not found");
  if (!answer.granted) return promise.Reject(kNotAllowedError, "Permission denied");
  v8::Local<v8::Array> tracks = v8::Array::New(isolate);
  for (size_t i = 0; i < answer.devices.size(); ++i) {
    v8::Local<v8::Object> track = v8::Object::New(isolate);
    track->Set(context, ScriptText(isolate, "kind"), ScriptText(isolate, answer.devices[i].kind)).Check();
    track->Set(context, ScriptText(isolate, "label"), ScriptText(isolate, answer.devices[i].label)).Check();
    tracks->Set(context, static_cast<uint32_t>(i), track).Check();
  }
  v8::Local<v8::Object> stream = v8::Object::New(isolate);
  stream->Set(context, ScriptText(isolate, "active"), v8::True(isolate)).Check();
  v8::Local<v8::Function> get_tracks =
      v8::Function::New(
          context, [](const v8::FunctionCallbackInfo<v8::Value>& call) { call.GetReturnValue().Set(call.Data()); },
          tracks)
          .ToLocalChecked();
  stream->Set(context, ScriptText(isolate, "getTracks"), get_tracks).Check();
  promise.Resolve(stream);
}

// The texts of the data's members; a member that is absent or not a text is empty.
void Share(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  SettledPromise promise(info);
  Frame* frame = CallingFrame(info);
  FrameClient::ShareData data;
  if (info.Length() > 0 && info[0]->IsObject()) {
    v8::Local<v8::Object> given = info[0].As<v8::Object>();
    for (auto [key, out] :
         {std::pair{"title", &data.title}, std::pair{"text", &data.text}, std::pair{"url", &data.url}}) {
      v8::Local<v8::Value> value;
      if (given->Get(context, ScriptText(isolate, key)).ToLocal(&value) && value->IsString())
        *out = Utf8Of(isolate, value);
    }
  }
  if (data.title.empty() && data.text.empty() && data.url.empty()) {
    return promise.Reject("TypeError", "There is nothing to share");
  }
  if (frame && frame->client() && frame->client()->RequestShare(*frame, data)) return promise.Resolve();
  promise.Reject(kNotAllowedError, "Sharing is not allowed");
}

}  // namespace

void InstallDocumentExclusiveAccessMembers(Frame& frame, v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Object> global = context->Global();
  v8::Local<v8::Value> document;
  if (global->Get(context, ScriptText(isolate, "document")).ToLocal(&document) && document->IsObject()) {
    SetFunction(context, document.As<v8::Object>(), "exitFullscreen",
                [](const v8::FunctionCallbackInfo<v8::Value>& info) {
                  SettledPromise promise(info);
                  Frame* frame = CallingFrame(info);
                  if (frame && frame->client()) frame->client()->ExitFullscreen(*frame);
                  promise.Resolve();
                });
    SetFunction(context, document.As<v8::Object>(), "exitPointerLock",
                [](const v8::FunctionCallbackInfo<v8::Value>& info) {
                  Frame* frame = CallingFrame(info);
                  if (frame && frame->client()) frame->client()->UnlockPointer(*frame);
                });
    document.As<v8::Object>()->SetAccessorProperty(
        ScriptText(isolate, "fullscreen"),
        v8::Function::New(context, [](const v8::FunctionCallbackInfo<v8::Value>& info) {
          Frame* frame = CallingFrame(info);
          info.GetReturnValue().Set(frame && frame->top()->is_fullscreen());
        }).ToLocalChecked());
  }

  v8::Local<v8::Object> navigator = v8::Object::New(isolate);
  v8::Local<v8::Object> keyboard = v8::Object::New(isolate);
  SetFunction(context, keyboard, "lock", [](const v8::FunctionCallbackInfo<v8::Value>& info) {
    SettledPromise promise(info);
    Frame* frame = CallingFrame(info);
    // Escape stays the page's only when the document names it among the keys it wants.
    bool escape = info.Length() == 0 || !info[0]->IsArray();
    if (!escape) {
      v8::Local<v8::Array> codes = info[0].As<v8::Array>();
      for (uint32_t i = 0; i < codes->Length(); ++i) {
        v8::Local<v8::Value> code;
        if (codes->Get(info.GetIsolate()->GetCurrentContext(), i).ToLocal(&code) &&
            Utf8Of(info.GetIsolate(), code) == "Escape") {
          escape = true;
        }
      }
    }
    const FrameClient::LockAnswer answer = frame && frame->client()
                                               ? frame->client()->RequestKeyboardLock(*frame, escape)
                                               : FrameClient::LockAnswer::kRefused;
    if (answer == FrameClient::LockAnswer::kLocked) return promise.Resolve();
    promise.Reject(answer == FrameClient::LockAnswer::kPending ? kInvalidStateError : kNotAllowedError,
                   "The keyboard cannot be locked");
  });
  SetFunction(context, keyboard, "unlock", [](const v8::FunctionCallbackInfo<v8::Value>& info) {
    Frame* frame = CallingFrame(info);
    if (frame && frame->client()) frame->client()->CancelKeyboardLock(*frame);
  });
  navigator->Set(context, ScriptText(isolate, "keyboard"), keyboard).Check();
  v8::Local<v8::Object> media_devices = v8::Object::New(isolate);
  SetFunction(context, media_devices, "getUserMedia", &GetUserMedia);
  navigator->Set(context, ScriptText(isolate, "mediaDevices"), media_devices).Check();
  SetFunction(context, navigator, "share", &Share);
  global->Set(context, ScriptText(isolate, "navigator"), navigator).Check();
}

void InstallElementExclusiveAccessMembers(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> element_template) {
  element_template->Set(isolate, "requestFullscreen",
                        v8::FunctionTemplate::New(isolate, [](const v8::FunctionCallbackInfo<v8::Value>& info) {
                          SettledPromise promise(info);
                          Frame* frame = CallingFrame(info);
                          if (frame && frame->client()) frame->client()->RequestFullscreen(*frame);
                          promise.Resolve();
                        }));
  element_template->Set(
      isolate, "requestPointerLock",
      v8::FunctionTemplate::New(isolate, [](const v8::FunctionCallbackInfo<v8::Value>& info) {
        SettledPromise promise(info);
        Frame* frame = CallingFrame(info);
        const FrameClient::LockAnswer answer =
            frame && frame->client() ? frame->client()->RequestPointerLock(*frame) : FrameClient::LockAnswer::kRefused;
        if (answer == FrameClient::LockAnswer::kLocked) return promise.Resolve();
        promise.Reject(answer == FrameClient::LockAnswer::kPending ? kInvalidStateError : kNotAllowedError,
                       "The pointer cannot be locked");
      }));
}

}  // namespace web
