#include "engine/renderer/web/window_file_system_members.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/renderer/web/frame.h"
#include "engine/renderer/web/frame_client.h"
#include "engine/renderer/web/promise_settling.h"
#include "engine/renderer/web/script_text.h"

namespace web {
namespace {

constexpr int kOpenPicker = 0;
constexpr int kSavePicker = 1;
constexpr int kDirectoryPicker = 2;
constexpr int kGranted = 0;
constexpr int kDenied = 1;

// The text member `key` of an options object; empty when absent.
std::string TextOption(v8::Local<v8::Context> context, v8::Local<v8::Value> options, const char* key) {
  v8::Local<v8::Value> value;
  if (!options->IsObject() ||
      !options.As<v8::Object>()->Get(context, ScriptText(context->GetIsolate(), key)).ToLocal(&value) ||
      value->IsUndefined()) {
    return std::string();
  }
  return Utf8Of(context->GetIsolate(), value);
}

bool BooleanOption(v8::Local<v8::Context> context, v8::Local<v8::Value> options, const char* key) {
  v8::Local<v8::Value> value;
  return options->IsObject() &&
         options.As<v8::Object>()->Get(context, ScriptText(context->GetIsolate(), key)).ToLocal(&value) &&
         value->BooleanValue(context->GetIsolate());
}

v8::Local<v8::Value> FirstArgument(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return info.Length() > 0 ? info[0] : v8::Undefined(info.GetIsolate()).As<v8::Value>();
}

// The handle's number and kind ride on each of its methods.
struct HandleData {
  int32_t number;
  bool directory;
};

HandleData DataOf(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Local<v8::Context> context = info.GetIsolate()->GetCurrentContext();
  v8::Local<v8::Array> data = info.Data().As<v8::Array>();
  return {data->Get(context, 0).ToLocalChecked().As<v8::Int32>()->Value(),
          data->Get(context, 1).ToLocalChecked()->BooleanValue(info.GetIsolate())};
}

const char* StateName(int state) {
  switch (state) {
    case kGranted:
      return "granted";
    case kDenied:
      return "denied";
    default:
      return "prompt";
  }
}

// Read, then for "readwrite" write too: the first that is not granted is the answer.
void Permission(const v8::FunctionCallbackInfo<v8::Value>& info, bool request) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Promise::Resolver> resolver = ReturnNewPromise(info);
  const std::string mode = TextOption(context, FirstArgument(info), "mode");
  if (!mode.empty() && mode != "read" && mode != "readwrite") {
    return RejectWithError(isolate, resolver, "TypeError", "The mode must be 'read' or 'readwrite'");
  }
  Frame* frame;
  FrameClient* client = CallingFrameClient(isolate, &frame);
  const HandleData handle = DataOf(info);
  int state = client ? client->FileSystemPermission(*frame, handle.number, /*write=*/false, request) : kDenied;
  if (state == kGranted && mode == "readwrite") {
    state = client->FileSystemPermission(*frame, handle.number, /*write=*/true, request);
  }
  resolver->Resolve(context, ScriptText(isolate, StateName(state))).Check();
}

v8::Local<v8::Object> MakeHandle(v8::Local<v8::Context> context, const FrameClient::FileSystemEntry& entry,
                                 bool directory);

void GetChild(const v8::FunctionCallbackInfo<v8::Value>& info, bool want_directory) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Promise::Resolver> resolver = ReturnNewPromise(info);
  if (info.Length() < 1) return RejectWithError(isolate, resolver, "TypeError", "An entry name is needed");
  const std::string name = Utf8Of(isolate, info[0]);
  if (BooleanOption(context, info.Length() > 1 ? info[1] : v8::Undefined(isolate).As<v8::Value>(), "create")) {
    return RejectWithError(isolate, resolver, "NotAllowedError", "Entries cannot be created here");
  }
  Frame* frame;
  FrameClient* client = CallingFrameClient(isolate, &frame);
  FrameClient::FileSystemEntry entry;
  const int result = client ? client->GetFileSystemChild(*frame, DataOf(info).number, name, want_directory, &entry) : 4;
  switch (result) {
    case 0:
      return resolver->Resolve(context, MakeHandle(context, entry, want_directory)).Check();
    case 1:
      return RejectWithError(isolate, resolver, "NotFoundError", "A requested file or directory could not be found.");
    case 2:
      return RejectWithError(isolate, resolver, "TypeMismatchError",
                             "The path supplied exists, but was not an entry of requested type.");
    case 3:
      return RejectWithError(isolate, resolver, "TypeError", "Name is not allowed.");
    default:
      return RejectWithError(isolate, resolver, "NotAllowedError", "The request is not allowed.");
  }
}

void SetMethod(v8::Local<v8::Context> context, v8::Local<v8::Object> target, const char* name,
               v8::FunctionCallback callback, v8::Local<v8::Value> data) {
  target
      ->Set(context, ScriptText(context->GetIsolate(), name),
            v8::Function::New(context, callback, data).ToLocalChecked())
      .Check();
}

v8::Local<v8::Object> MakeHandle(v8::Local<v8::Context> context, const FrameClient::FileSystemEntry& entry,
                                 bool directory) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Object> handle = v8::Object::New(isolate);
  handle->Set(context, ScriptText(isolate, "kind"), ScriptText(isolate, directory ? "directory" : "file")).Check();
  handle->Set(context, ScriptText(isolate, "name"), ScriptText(isolate, entry.name)).Check();
  v8::Local<v8::Array> data = v8::Array::New(isolate, 2);
  data->Set(context, 0, v8::Integer::New(isolate, entry.handle)).Check();
  data->Set(context, 1, v8::Boolean::New(isolate, directory)).Check();
  SetMethod(
      context, handle, "queryPermission",
      [](const v8::FunctionCallbackInfo<v8::Value>& info) { Permission(info, /*request=*/false); }, data);
  SetMethod(
      context, handle, "requestPermission",
      [](const v8::FunctionCallbackInfo<v8::Value>& info) { Permission(info, /*request=*/true); }, data);
  if (directory) {
    SetMethod(
        context, handle, "getFileHandle",
        [](const v8::FunctionCallbackInfo<v8::Value>& info) { GetChild(info, /*want_directory=*/false); }, data);
    SetMethod(
        context, handle, "getDirectoryHandle",
        [](const v8::FunctionCallbackInfo<v8::Value>& info) { GetChild(info, /*want_directory=*/true); }, data);
  }
  return handle;
}

template <int kKind>
void ShowPicker(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Promise::Resolver> resolver = ReturnNewPromise(info);
  v8::Local<v8::Value> options = FirstArgument(info);
  Frame* frame;
  FrameClient* client = CallingFrameClient(isolate, &frame);
  std::optional<std::vector<FrameClient::FileSystemEntry>> entries;
  if (client) {
    entries = client->ShowFileSystemPicker(*frame, kKind, TextOption(context, options, "id"),
                                           BooleanOption(context, options, "multiple"));
  }
  if (!entries || entries->empty())
    return RejectWithError(isolate, resolver, "AbortError", "The user aborted a request.");
  if (kKind != kOpenPicker) {
    return resolver->Resolve(context, MakeHandle(context, entries->front(), kKind == kDirectoryPicker)).Check();
  }
  v8::Local<v8::Array> handles = v8::Array::New(isolate);
  for (uint32_t i = 0; i < entries->size(); ++i) {
    handles->Set(context, i, MakeHandle(context, (*entries)[i], /*directory=*/false)).Check();
  }
  resolver->Resolve(context, handles).Check();
}

}  // namespace

void InstallWindowFileSystemMembers(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Object> global = context->Global();
  for (auto [name, callback] : {std::pair{"showOpenFilePicker", &ShowPicker<kOpenPicker>},
                                std::pair{"showSaveFilePicker", &ShowPicker<kSavePicker>},
                                std::pair{"showDirectoryPicker", &ShowPicker<kDirectoryPicker>}}) {
    global->Set(context, ScriptText(isolate, name), v8::Function::New(context, callback).ToLocalChecked()).Check();
  }
}

}  // namespace web
