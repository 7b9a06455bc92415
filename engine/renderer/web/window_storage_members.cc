/*
 * Builds the script side of the two storage members and routes its calls to native areas. For each
 * kind, InstallStorage makes one data array, with the kind at index 0 and the storage object at
 * index 1, and attaches it to every function it creates. A callback turns that array back into a
 * frame and a kind through FrameOfMember, then looks the area up with AreaOf, so nothing here
 * holds a frame or an area between calls. MayUseStorage is asked when the window member is read,
 * before the storage object is handed out.
 */
#include "engine/renderer/web/window_storage_members.h"

#include <optional>
#include <string>

#include "engine/renderer/web/frame.h"
#include "engine/renderer/web/frame_script_contexts.h"
#include "engine/renderer/web/script_text.h"
#include "engine/renderer/web/storage_access_client.h"
#include "engine/renderer/web/storage_area.h"

namespace web {
namespace {

const char* MemberNameOf(StorageKind kind) { return kind == StorageKind::kLocal ? "localStorage" : "sessionStorage"; }

// Each member's data is an array of the context it was made in, holding the kind: the frame is that context's.
v8::Local<v8::Array> MemberData(v8::Local<v8::Context> context, StorageKind kind) {
  // Array::New takes no context, so the array belongs to whichever context is entered now, and
  // FrameOfMember later reads that one back.
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Array> data = v8::Array::New(isolate, 1);
  data->Set(context, 0, v8::Integer::New(isolate, static_cast<int>(kind))).Check();
  return data;
}

// The frame of the member's context, null once that context was released.
Frame* FrameOfMember(const v8::FunctionCallbackInfo<v8::Value>& info, StorageKind* kind) {
  // `*kind` stays untouched when this returns null, so callers test the frame first. The array's
  // context decides the frame, whichever script makes the call.
  v8::Local<v8::Object> data = info.Data().As<v8::Object>();
  v8::Local<v8::Context> context;
  if (!data->GetCreationContext().ToLocal(&context)) return nullptr;
  FrameScriptContexts* contexts = FrameScriptContexts::FromContext(context);
  if (!contexts) return nullptr;
  v8::Local<v8::Value> kind_value = data->Get(context, 0).ToLocalChecked();
  *kind = static_cast<StorageKind>(kind_value.As<v8::Int32>()->Value());
  return contexts->frame();
}

// Without a client either kind is allowed. The client is asked before the origin is looked at, so
// it hears of requests from opaque origins too, which are then refused whatever it answered.
bool MayUseStorage(Frame& frame, StorageKind kind) {
  StorageAccessClient* client = frame.storage_access_client();
  const bool allowed = client ? client->Allow(kind) : true;
  // Areas are found by origin, and an opaque origin serializes like every other one.
  return allowed && !frame.origin().opaque();
}

// The local map depends on no frame, while the session map hangs on the top frame, so frames of
// one origin under the same top frame share their session area.
StorageArea& AreaOf(Frame& frame, StorageKind kind) {
  StorageAreaMap& areas = kind == StorageKind::kLocal ? LocalStorageAreas() : frame.top()->session_storage_areas();
  return areas.AreaFor(frame.origin());
}

std::u16string Utf16Of(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  v8::String::Value text(isolate, value);
  if (!*text) return std::u16string();
  // The explicit length keeps embedded NUL units, and lone surrogates are copied unchanged.
  return std::u16string(reinterpret_cast<const char16_t*>(*text), static_cast<size_t>(text.length()));
}

v8::Local<v8::Value> TextOrNull(v8::Isolate* isolate, const std::optional<std::u16string>& text) {
  // Script can tell an absent text (null) from an empty one ("").
  if (!text) return v8::Null(isolate);
  return v8::String::NewFromTwoByte(isolate, reinterpret_cast<const uint16_t*>(text->data()),
                                    v8::NewStringType::kNormal, static_cast<int>(text->size()))
      .ToLocalChecked();
}

// The member's argument `index` as a string, as the platform converts it; false when the conversion threw.
bool ArgumentText(const v8::FunctionCallbackInfo<v8::Value>& info, int index, std::u16string* text) {
  v8::Isolate* isolate = info.GetIsolate();
  // A missing argument counts as undefined, so getItem() looks up the key "undefined".
  v8::Local<v8::Value> argument = index < info.Length() ? info[index] : v8::Undefined(isolate).As<v8::Value>();
  v8::Local<v8::String> string;
  // The conversion may run a toString of the page's; what that throws stays pending, and the
  // caller must return at once.
  if (!argument->ToString(isolate->GetCurrentContext()).ToLocal(&string)) return false;
  *text = Utf16Of(isolate, string);
  return true;
}

void StorageGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  StorageKind kind = StorageKind::kLocal;
  Frame* frame = FrameOfMember(info, &kind);
  if (!frame) return;
  if (!MayUseStorage(*frame, kind)) {
    v8::Local<v8::Context> context = isolate->GetCurrentContext();
    const std::string message = std::string("This document may not use ") + MemberNameOf(kind);
    v8::Local<v8::Object> error = v8::Exception::Error(ScriptText(isolate, message)).As<v8::Object>();
    // The error is a plain Error whose `name` is overwritten, so script that tests error.name sees
    // "SecurityError".
    error->Set(context, ScriptText(isolate, "name"), ScriptText(isolate, "SecurityError")).Check();
    isolate->ThrowException(error);
    return;
  }
  // InstallStorage filled index 1, so repeated reads give the identical object.
  info.GetReturnValue().Set(info.Data().As<v8::Object>()->Get(isolate->GetCurrentContext(), 1).ToLocalChecked());
}

void Length(const v8::FunctionCallbackInfo<v8::Value>& info) {
  StorageKind kind = StorageKind::kLocal;
  if (Frame* frame = FrameOfMember(info, &kind)) {
    info.GetReturnValue().Set(static_cast<uint32_t>(AreaOf(*frame, kind).length()));
  }
}

void Key(const v8::FunctionCallbackInfo<v8::Value>& info) {
  StorageKind kind = StorageKind::kLocal;
  Frame* frame = FrameOfMember(info, &kind);
  if (!frame) return;
  v8::Isolate* isolate = info.GetIsolate();
  double index = 0;
  if (info.Length() > 0 && !info[0]->NumberValue(isolate->GetCurrentContext()).To(&index)) return;
  std::optional<std::u16string> key;
  // The range is tested as a double, because casting a negative or too large double to size_t is
  // undefined. With three keys, 1.9 gives key 1, while 3, -0.5 and NaN give null.
  if (index >= 0 && index < static_cast<double>(AreaOf(*frame, kind).length())) {
    key = AreaOf(*frame, kind).Key(static_cast<size_t>(index));
  }
  info.GetReturnValue().Set(TextOrNull(isolate, key));
}

void GetItem(const v8::FunctionCallbackInfo<v8::Value>& info) {
  StorageKind kind = StorageKind::kLocal;
  Frame* frame = FrameOfMember(info, &kind);
  std::u16string key;
  if (!frame || !ArgumentText(info, 0, &key)) return;
  info.GetReturnValue().Set(TextOrNull(info.GetIsolate(), AreaOf(*frame, kind).GetItem(key)));
}

void SetItem(const v8::FunctionCallbackInfo<v8::Value>& info) {
  StorageKind kind = StorageKind::kLocal;
  Frame* frame = FrameOfMember(info, &kind);
  std::u16string key;
  std::u16string value;
  // Both conversions finish before the area is touched, so a throw in either one changes nothing.
  // setItem("n", 5) stores "5".
  if (!frame || !ArgumentText(info, 0, &key) || !ArgumentText(info, 1, &value)) return;
  AreaOf(*frame, kind).SetItem(key, value);
}

void RemoveItem(const v8::FunctionCallbackInfo<v8::Value>& info) {
  StorageKind kind = StorageKind::kLocal;
  Frame* frame = FrameOfMember(info, &kind);
  std::u16string key;
  if (!frame || !ArgumentText(info, 0, &key)) return;
  AreaOf(*frame, kind).RemoveItem(key);
}

void Clear(const v8::FunctionCallbackInfo<v8::Value>& info) {
  StorageKind kind = StorageKind::kLocal;
  if (Frame* frame = FrameOfMember(info, &kind)) AreaOf(*frame, kind).Clear();
}

void InstallStorage(v8::Local<v8::Context> context, StorageKind kind) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Array> data = MemberData(context, kind);
  v8::Local<v8::Object> storage = v8::Object::New(isolate);
  data->Set(context, 1, storage).Check();
  // A getter with no setter: assigning to `length` does not change the area.
  storage->SetAccessorProperty(ScriptText(isolate, "length"),
                               v8::Function::New(context, &Length, data).ToLocalChecked());
  const struct {
    const char* name;
    v8::FunctionCallback callback;
  } methods[] = {
      {"key", &Key}, {"getItem", &GetItem}, {"setItem", &SetItem}, {"removeItem", &RemoveItem}, {"clear", &Clear}};
  for (const auto& method : methods) {
    storage
        ->Set(context, ScriptText(isolate, method.name),
              v8::Function::New(context, method.callback, data).ToLocalChecked())
        .Check();
  }
  // An accessor rather than a value, so that StorageGetter and its access check run at each read.
  context->Global()->SetAccessorProperty(ScriptText(isolate, MemberNameOf(kind)),
                                         v8::Function::New(context, &StorageGetter, data).ToLocalChecked());
}

}  // namespace

// Must be called with `context` entered, since the data arrays and storage objects are made in the
// current context.
void InstallWindowStorageMembers(v8::Local<v8::Context> context) {
  InstallStorage(context, StorageKind::kLocal);
  InstallStorage(context, StorageKind::kSession);
}

}  // namespace web
