#pragma once

// The values one bridge operation has made so far, by the source object they were made for: a source object
// reached twice in one operation (a cycle, a shared sub-object) gets the same destination value both times.
//
//   context_bridge::ContextBridgeObjectCache cache;   // on the stack of one module call, proxied call or settlement
//   cache.CacheProxiedObject(source, made);
//   v8::Local<v8::Value> again = cache.Find(source);   // `made`; empty for an object never stored
//
// Entries are found by the object's identity hash and then by identity, so two objects whose hashes collide
// never share an entry; they lie in one flat table probed in order from the hash's slot, which grows before it
// is half full (an operation stores an entry per object it copies: no allocation per entry). Only objects are
// stored. The handles are the operation's own: the cache must not
// outlive the handle scope they were made in.

#include <v8.h>

#include <cstddef>
#include <vector>

namespace context_bridge {

class ContextBridgeObjectCache {
 public:
  ContextBridgeObjectCache() = default;
  ContextBridgeObjectCache(const ContextBridgeObjectCache&) = delete;
  ContextBridgeObjectCache& operator=(const ContextBridgeObjectCache&) = delete;
  ~ContextBridgeObjectCache();

  // The value made for `source`, or empty. Primitives are never stored, so they always miss.
  v8::Local<v8::Value> Find(v8::Local<v8::Value> source) const;
  // Stores (or replaces) the value made for `source`, which must be an object.
  void CacheProxiedObject(v8::Local<v8::Value> source, v8::Local<v8::Value> destination);

  // The prototype of ordinary objects in `destination` (its Object.prototype), found once per operation.
  v8::Local<v8::Value> ObjectPrototypeIn(v8::Local<v8::Context> destination);

  // The functions of the one-step record copy, found once per operation: the reader and its realm, and the
  // builder of the destination asked last. While the operation reads records, the reader's realm carries the
  // security token of the world read last (`token_source`); it gets its own (`realm_token`) back when the
  // operation ends, so operations that nest (a getter may start one) each find their own.
  struct RecordFunctions {
    v8::Local<v8::Context> reader_realm;
    v8::Local<v8::Function> reader;
    v8::Local<v8::Context> builder_context;
    v8::Local<v8::Function> builder;
    v8::Local<v8::Context> token_source;
    v8::Local<v8::Value> realm_token;
  };
  RecordFunctions& record_functions() { return record_functions_; }

 private:
  struct Entry {
    int hash = 0;
    v8::Local<v8::Object> source;  // empty for a free slot
    v8::Local<v8::Value> destination;
  };
  // The slot of `object` (hash `hash`), or the free slot where it would go. The table must have room.
  Entry& SlotFor(int hash, v8::Local<v8::Object> object);
  const Entry* FindEntry(int hash, v8::Local<v8::Object> object) const;
  void Grow();

  std::vector<Entry> slots_;  // a power of two in size, or empty
  size_t used_ = 0;
  v8::Local<v8::Context> prototype_context_;
  v8::Local<v8::Value> object_prototype_;
  RecordFunctions record_functions_;
};

}  // namespace context_bridge
