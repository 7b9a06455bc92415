/*
 * Lets page script query permissions, request the notification permission and list media devices.
 * The callbacks ask the frame client synchronously, then hand the answer over as a value or
 * through a promise that was made before the question was put. Without a client the answer is
 * "denied" or an empty device list, not an error. InstallWindowPermissionMembers hangs the
 * callbacks on `navigator` and on a `Notification` function, keeping objects that are already
 * there.
 */
#include "engine/renderer/web/window_permission_members.h"

#include <string>
#include <string_view>

#include "engine/renderer/web/frame.h"
#include "engine/renderer/web/frame_client.h"
#include "engine/renderer/web/promise_settling.h"
#include "engine/renderer/web/script_text.h"

namespace web {
namespace {

// The engine's permission types (content::PermissionType) of the names a document queries.
struct QueriedPermission {
  const char* name;
  // Several names may share one type: accelerometer, gyroscope and magnetometer all ask for 11, so
  // they always get the same answer.
  int type;
};
constexpr QueriedPermission kQueriedPermissions[] = {
    {"geolocation", 2},
    {"notifications", 3},
    {"persistent-storage", 5},
    {"background-sync", 6},
    {"midi", 7},
    {"microphone", 8},
    {"camera", 9},
    {"accelerometer", 11},
    {"gyroscope", 11},
    {"magnetometer", 11},
    {"clipboard-read", 13},
    {"clipboard-write", 20},
    {"payment-handler", 14},
    {"idle-detection", 15},
    {"screen-wake-lock", 17},
    {"window-management", 25},
    {"local-fonts", 26},
    {"display-capture", 27},
    {"storage-access", 23},
    {"keyboard-lock", 33},
    {"pointer-lock", 34},
    {"speaker-selection", 32},
    {"fullscreen", 42},
};

// The client's yes or no is all there is to report, so a page sees two states and no "prompt".
const char* StateOf(bool granted) { return granted ? "granted" : "denied"; }

void NotificationPermission(const v8::FunctionCallbackInfo<v8::Value>& info) {
  Frame* frame;
  FrameClient* client = CallingFrameClient(info.GetIsolate(), &frame);
  // The 3 is the type kQueriedPermissions gives for "notifications"; both must change together so
  // that this member and permissions.query agree. `frame` is uninitialized until
  // CallingFrameClient fills it, so it is used only after the test of client.
  info.GetReturnValue().Set(ScriptText(info.GetIsolate(), StateOf(client && client->QueryPermission(*frame, 3))));
}

void RequestNotificationPermission(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // The promise is already the return value before the client is asked; the later steps only
  // settle it.
  v8::Local<v8::Promise::Resolver> resolver = ReturnNewPromise(info);
  Frame* frame;
  FrameClient* client = CallingFrameClient(info.GetIsolate(), &frame);
  v8::Local<v8::Value> state = ScriptText(isolate, StateOf(client && client->RequestNotificationPermission(*frame)));
  // The old form hands the answer to a callback too.
  if (info.Length() > 0 && info[0]->IsFunction()) {
    // The callback hears the answer before the promise is resolved. If it throws, the exception
    // stays pending and reaches the calling script in place of the promise.
    if (info[0].As<v8::Function>()->Call(context, v8::Undefined(isolate), 1, &state).IsEmpty()) return;
  }
  resolver->Resolve(context, state).Check();
}

// Wrong input rejects the promise instead of throwing at the call: a missing or non-object
// descriptor, one without a name, or an unknown name. The client is asked only once the name is
// found in the table.
void QueryPermission(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Promise::Resolver> resolver = ReturnNewPromise(info);
  v8::Local<v8::Value> name_value;
  if (info.Length() < 1 || !info[0]->IsObject() ||
      !info[0].As<v8::Object>()->Get(context, ScriptText(isolate, "name")).ToLocal(&name_value) ||
      name_value->IsUndefined()) {
    return RejectWithError(isolate, resolver, "TypeError", "The descriptor must name a permission");
  }
  const std::string name = Utf8Of(isolate, name_value);
  const QueriedPermission* known = nullptr;
  for (const QueriedPermission& entry : kQueriedPermissions) {
    // The match is exact, so "Camera" is rejected while "camera" is found. The loop doesn't stop
    // at a match; as the names in the table are unique, it makes no difference.
    if (name == entry.name) known = &entry;
  }
  if (!known) return RejectWithError(isolate, resolver, "TypeError", "'" + name + "' is not a permission name");
  Frame* frame;
  FrameClient* client = CallingFrameClient(info.GetIsolate(), &frame);
  const bool granted = client && client->QueryPermission(*frame, known->type);
  // The status is a plain object holding the answer of this moment; to learn of a later change a
  // page has to query again.
  v8::Local<v8::Object> status = v8::Object::New(isolate);
  status->Set(context, ScriptText(isolate, "name"), ScriptText(isolate, name)).Check();
  status->Set(context, ScriptText(isolate, "state"), ScriptText(isolate, StateOf(granted))).Check();
  status->Set(context, ScriptText(isolate, "onchange"), v8::Null(isolate)).Check();
  resolver->Resolve(context, status).Check();
}

void EnumerateDevices(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Promise::Resolver> resolver = ReturnNewPromise(info);
  Frame* frame;
  FrameClient* client = CallingFrameClient(info.GetIsolate(), &frame);
  // Made before the client is tested, so that a frame without one still resolves to an empty
  // array.
  v8::Local<v8::Array> list = v8::Array::New(isolate);
  if (client) {
    uint32_t index = 0;
    for (const FrameClient::MediaDeviceEntry& device : client->EnumerateMediaDevices(*frame)) {
      v8::Local<v8::Object> entry = v8::Object::New(isolate);
      entry->Set(context, ScriptText(isolate, "deviceId"), ScriptText(isolate, device.device_id)).Check();
      entry->Set(context, ScriptText(isolate, "kind"), ScriptText(isolate, device.kind)).Check();
      entry->Set(context, ScriptText(isolate, "label"), ScriptText(isolate, device.label)).Check();
      entry->Set(context, ScriptText(isolate, "groupId"), ScriptText(isolate, "")).Check();
      // The index grows by one per device, so the array has no holes and keeps the client's order.
      list->Set(context, index++, entry).Check();
    }
  }
  resolver->Resolve(context, list).Check();
}

void SetFunction(v8::Local<v8::Context> context, v8::Local<v8::Object> target, const char* name,
                 v8::FunctionCallback callback) {
  target->Set(context, ScriptText(context->GetIsolate(), name), v8::Function::New(context, callback).ToLocalChecked())
      .Check();
}

// The member `name` of `holder`, made an empty object when it is none.
v8::Local<v8::Object> ObjectMember(v8::Local<v8::Context> context, v8::Local<v8::Object> holder, const char* name) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Value> value;
  // An object already there is returned as it is, so members installed on it earlier remain; a
  // value of another kind is replaced.
  if (holder->Get(context, ScriptText(isolate, name)).ToLocal(&value) && value->IsObject()) {
    return value.As<v8::Object>();
  }
  v8::Local<v8::Object> made = v8::Object::New(isolate);
  holder->Set(context, ScriptText(isolate, name), made).Check();
  return made;
}

}  // namespace

void InstallWindowPermissionMembers(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Object> global = context->Global();
  // The navigator comes first because permissions and mediaDevices are looked up, or made, on it.
  v8::Local<v8::Object> navigator = ObjectMember(context, global, "navigator");
  SetFunction(context, ObjectMember(context, navigator, "permissions"), "query", &QueryPermission);
  SetFunction(context, ObjectMember(context, navigator, "mediaDevices"), "enumerateDevices", &EnumerateDevices);

  // Notification's own constructor is not this file's: the class a page sees here only asks and tells.
  v8::Local<v8::Function> notification =
      v8::Function::New(context, [](const v8::FunctionCallbackInfo<v8::Value>& info) {
        // Thrown for both `new Notification(...)` and a plain call; the function exists to carry
        // requestPermission and permission.
        info.GetIsolate()->ThrowException(
            v8::Exception::TypeError(ScriptText(info.GetIsolate(), "Notifications cannot be shown from pages")));
      }).ToLocalChecked();
  SetFunction(context, notification, "requestPermission", &RequestNotificationPermission);
  // An accessor, so each read asks the client again and shows a permission granted since the page
  // loaded.
  notification->SetAccessorProperty(ScriptText(isolate, "permission"),
                                    v8::Function::New(context, &NotificationPermission).ToLocalChecked());
  v8::Local<v8::Value> existing;
  // A Notification already defined in the context wins: it is left untouched, and the function
  // built above is dropped along with its two members.
  if (!global->Get(context, ScriptText(isolate, "Notification")).ToLocal(&existing) || existing->IsUndefined()) {
    global->Set(context, ScriptText(isolate, "Notification"), notification).Check();
  }
}

}  // namespace web
