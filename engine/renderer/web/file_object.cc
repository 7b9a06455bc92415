/*
 * Makes script objects that carry a local file path in an internal field, where script cannot read
 * it, and gets the path back from them. Both creation overloads end in the one taking a V8 string,
 * which stores a tag beside the path. The lookup trusts an object's path field only after the
 * field count and the tag both match.
 */
#include "engine/renderer/web/file_object.h"

namespace web {
namespace {

enum FileField { kTagField, kPathField, kFieldCount };

// Its address, held as an external value, marks an object as a file object.
constexpr char kFileObjectTag = 0;

}  // namespace

v8::MaybeLocal<v8::Object> NewFileObject(v8::Local<v8::Context> context, std::string_view path) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::String> text;
  // The length is passed explicitly because a string_view need not end in a null character.
  if (!v8::String::NewFromUtf8(isolate, path.data(), v8::NewStringType::kNormal, static_cast<int>(path.size()))
           .ToLocal(&text)) {
    return {};
  }
  return NewFileObject(context, text);
}

v8::MaybeLocal<v8::Object> NewFileObject(v8::Local<v8::Context> context, v8::Local<v8::String> path) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::EscapableHandleScope scope(isolate);
  v8::Local<v8::ObjectTemplate> object_template = v8::ObjectTemplate::New(isolate);
  object_template->SetInternalFieldCount(kFieldCount);
  v8::Local<v8::Object> file;
  if (!object_template->NewInstance(context).ToLocal(&file)) return {};
  file->SetInternalField(kTagField, v8::External::New(isolate, const_cast<char*>(&kFileObjectTag)));
  file->SetInternalField(kPathField, path);
  return scope.Escape(file);
}

v8::Local<v8::String> FilePathOf(v8::Local<v8::Value> value) {
  if (!value->IsObject()) return {};
  v8::Local<v8::Object> object = value.As<v8::Object>();
  // This comes before the reads below, since V8 does not allow reading an internal field that an
  // object lacks.
  if (object->InternalFieldCount() != kFieldCount) return {};
  v8::Local<v8::Value> tag = object->GetInternalField(kTagField);
  // Other embedder objects may also have two internal fields, so the tag's address decides.
  if (!tag->IsExternal() || tag.As<v8::External>()->Value() != &kFileObjectTag) return {};
  v8::Local<v8::Value> path = object->GetInternalField(kPathField);
  return path->IsString() ? path.As<v8::String>() : v8::Local<v8::String>();
}

}  // namespace web
