#include "engine/renderer/web/node_wrapper_table.h"

namespace web {
namespace {

enum WrapperField { kTagField, kNodeField, kFieldCount };
static_assert(kFieldCount == DomInterfaces::kWrapperFieldCount);

// Its address, held as an external value, marks an object as a node wrapper. A value rather than an aligned
// pointer: any object with as many fields can be asked, and only aligned pointers can be read as such.
constexpr char kNodeWrapperTag = 0;

bool HasNodeWrapperTag(v8::Local<v8::Object> object) {
  v8::Local<v8::Value> tag = object->GetInternalField(kTagField);
  return tag->IsExternal() && tag.As<v8::External>()->Value() == &kNodeWrapperTag;
}

}  // namespace

v8::MaybeLocal<v8::Object> NodeWrapperTable::WrapperFor(v8::Local<v8::Context> context, dom::Node& node) {
  v8::Isolate* isolate = context->GetIsolate();
  if (auto it = wrappers_.find(&node); it != wrappers_.end()) return it->second.Get(isolate);

  v8::EscapableHandleScope scope(isolate);
  v8::Local<v8::Object> wrapper;
  if (!interfaces_.NewWrapper(context, node).ToLocal(&wrapper)) return {};
  wrapper->SetInternalField(kTagField, v8::External::New(isolate, const_cast<char*>(&kNodeWrapperTag)));
  wrapper->SetAlignedPointerInInternalField(kNodeField, &node);
  wrappers_.emplace(&node, v8::Global<v8::Object>(isolate, wrapper));
  return scope.Escape(wrapper);
}

void NodeWrapperTable::Detach(v8::Isolate* isolate) {
  v8::HandleScope scope(isolate);
  for (auto& [node, global] : wrappers_) {
    v8::Local<v8::Object> wrapper = global.Get(isolate);
    wrapper->SetInternalField(kTagField, v8::Undefined(isolate));
    wrapper->SetAlignedPointerInInternalField(kNodeField, nullptr);
  }
  wrappers_.clear();
  interfaces_.Reset();
}

dom::Node* NodeWrapperTable::NodeOf(v8::Local<v8::Value> value) {
  if (!value->IsObject()) return nullptr;
  v8::Local<v8::Object> object = value.As<v8::Object>();
  if (object->InternalFieldCount() != kFieldCount) return nullptr;
  if (!HasNodeWrapperTag(object)) return nullptr;
  return static_cast<dom::Node*>(object->GetAlignedPointerFromInternalField(kNodeField));
}

}  // namespace web
