#pragma once

// The values one bridge operation has made so far, by the source object they were made for: a source object
// reached twice in one operation (a cycle, a shared sub-object) gets the same destination value both times.
//
//   context_bridge::ContextBridgeObjectCache cache;   // on the stack of one module call, proxied call or settlement
//   cache.CacheProxiedObject(source, made);
//   v8::Local<v8::Value> again = cache.Find(source);   // `made`; empty for an object never stored
//
// Entries are found by the object's identity hash and then by identity, so two objects whose hashes collide
// never share an entry. Only objects are stored. The handles are the operation's own: the cache must not
// outlive the handle scope they were made in.

#include <v8.h>

#include <unordered_map>

namespace context_bridge {

class ContextBridgeObjectCache {
 public:
  ContextBridgeObjectCache() = default;
  ContextBridgeObjectCache(const ContextBridgeObjectCache&) = delete;
  ContextBridgeObjectCache& operator=(const ContextBridgeObjectCache&) = delete;
  ~ContextBridgeObjectCache() = default;

  // The value made for `source`, or empty. Primitives are never stored, so they always miss.
  v8::Local<v8::Value> Find(v8::Local<v8::Value> source) const;
  // Stores (or replaces) the value made for `source`, which must be an object.
  void CacheProxiedObject(v8::Local<v8::Value> source, v8::Local<v8::Value> destination);

 private:
  struct Entry {
    v8::Local<v8::Object> source;
    v8::Local<v8::Value> destination;
  };
  std::unordered_multimap<int, Entry> entries_;
};

}  // namespace context_bridge
