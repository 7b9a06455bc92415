#include "src/renderer/context_bridge/object_cache.h"

#include "engine/base/logging.h"

namespace context_bridge {

v8::Local<v8::Value> ContextBridgeObjectCache::Find(v8::Local<v8::Value> source) const {
  if (!source->IsObject()) return {};
  v8::Local<v8::Object> object = source.As<v8::Object>();
  auto [first, last] = entries_.equal_range(object->GetIdentityHash());
  for (auto it = first; it != last; ++it) {
    if (it->second.source == object) return it->second.destination;
  }
  return {};
}

void ContextBridgeObjectCache::CacheProxiedObject(v8::Local<v8::Value> source, v8::Local<v8::Value> destination) {
  CHECK(source->IsObject()) << "only objects enter the bridge's cache";
  v8::Local<v8::Object> object = source.As<v8::Object>();
  const int hash = object->GetIdentityHash();
  auto [first, last] = entries_.equal_range(hash);
  for (auto it = first; it != last; ++it) {
    if (it->second.source == object) {
      it->second.destination = destination;
      return;
    }
  }
  entries_.emplace(hash, Entry{object, destination});
}

}  // namespace context_bridge
