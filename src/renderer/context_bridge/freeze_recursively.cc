#include "src/renderer/context_bridge/freeze_recursively.h"

#include "src/renderer/context_bridge/object_cache.h"

namespace context_bridge {
namespace {

// Every object is entered once: one on the current path is being frozen already (a cycle), and one reached
// before through another property is frozen already, so that a graph whose objects share children costs its
// size, never its number of paths. Objects are told apart by identity, not by their identity hashes, which
// may collide.
bool Freeze(v8::Local<v8::Object> object, v8::Local<v8::Context> context, ContextBridgeObjectCache* seen) {
  if (!seen->Find(object).IsEmpty()) return true;
  seen->CacheProxiedObject(object, object);
  v8::Local<v8::Array> keys;
  if (!object
           ->GetOwnPropertyNames(context, static_cast<v8::PropertyFilter>(v8::ONLY_ENUMERABLE | v8::SKIP_SYMBOLS),
                                 v8::KeyConversionMode::kConvertToString)
           .ToLocal(&keys)) {
    return false;
  }
  for (uint32_t index = 0; index < keys->Length(); ++index) {
    v8::Local<v8::Value> key;
    v8::Local<v8::Value> value;
    if (!keys->Get(context, index).ToLocal(&key) || !object->Get(context, key).ToLocal(&value)) return false;
    if (!value->IsObject() || value->IsTypedArray()) continue;
    if (!Freeze(value.As<v8::Object>(), context, seen)) return false;
  }
  return object->SetIntegrityLevel(context, v8::IntegrityLevel::kFrozen).FromMaybe(false);
}

}  // namespace

bool FreezeRecursively(v8::Local<v8::Object> object, v8::Local<v8::Context> context) {
  ContextBridgeObjectCache seen;
  return Freeze(object, context, &seen);
}

}  // namespace context_bridge
