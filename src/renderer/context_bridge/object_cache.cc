/*
 * Keeps source-to-destination pairs in an open-addressed table, plus a remembered prototype.
 * Lookups and inserts walk the same probe path, which ends at the first free slot; this works
 * because entries are never removed and growth always leaves free slots. Storing goes through the
 * growth check first, since the slot search itself has no bound.
 */
#include "src/renderer/context_bridge/object_cache.h"

#include "engine/base/logging.h"

namespace context_bridge {

namespace {

constexpr size_t kInitialSlots = 64;

// The mask equals a modulo only for power-of-two sizes: hash 70 in 64 slots gives 6.
size_t SlotIndex(int hash, size_t slot_count) {
  return static_cast<size_t>(static_cast<unsigned>(hash)) & (slot_count - 1);
}

}  // namespace

ContextBridgeObjectCache::~ContextBridgeObjectCache() {
  // A non-empty `token_source` marks that the realm's token was swapped; otherwise `reader_realm`
  // may be empty and must not be touched.
  if (!record_functions_.token_source.IsEmpty()) {
    record_functions_.reader_realm->SetSecurityToken(record_functions_.realm_token);
  }
}

const ContextBridgeObjectCache::Entry* ContextBridgeObjectCache::FindEntry(int hash,
                                                                           v8::Local<v8::Object> object) const {
  if (slots_.empty()) return nullptr;
  for (size_t index = SlotIndex(hash, slots_.size());; index = (index + 1) & (slots_.size() - 1)) {
    const Entry& entry = slots_[index];
    if (entry.source.IsEmpty()) return nullptr;
    if (entry.hash == hash && entry.source == object) return &entry;
  }
}

ContextBridgeObjectCache::Entry& ContextBridgeObjectCache::SlotFor(int hash, v8::Local<v8::Object> object) {
  for (size_t index = SlotIndex(hash, slots_.size());; index = (index + 1) & (slots_.size() - 1)) {
    Entry& entry = slots_[index];
    if (entry.source.IsEmpty() || (entry.hash == hash && entry.source == object)) return entry;
  }
}

void ContextBridgeObjectCache::Grow() {
  std::vector<Entry> old = std::move(slots_);
  slots_ = std::vector<Entry>(old.empty() ? kInitialSlots : old.size() * 2);
  for (const Entry& entry : old) {
    // Positions depend on the table size, so each entry is placed again, using its stored hash.
    if (!entry.source.IsEmpty()) SlotFor(entry.hash, entry.source) = entry;
  }
}

v8::Local<v8::Value> ContextBridgeObjectCache::Find(v8::Local<v8::Value> source) const {
  if (!source->IsObject() || slots_.empty()) return {};
  v8::Local<v8::Object> object = source.As<v8::Object>();
  const Entry* entry = FindEntry(object->GetIdentityHash(), object);
  return entry ? entry->destination : v8::Local<v8::Value>();
}

void ContextBridgeObjectCache::CacheProxiedObject(v8::Local<v8::Value> source, v8::Local<v8::Value> destination) {
  CHECK(source->IsObject()) << "only objects enter the bridge's cache";
  v8::Local<v8::Object> object = source.As<v8::Object>();
  // Runs before SlotFor, whose reference a later Grow would invalidate. An empty table gets 64
  // slots; the 33rd object (66 > 64) doubles it.
  if ((used_ + 1) * 2 > slots_.size()) Grow();
  const int hash = object->GetIdentityHash();
  Entry& entry = SlotFor(hash, object);
  if (entry.source.IsEmpty()) {
    ++used_;
    entry.hash = hash;
    entry.source = object;
  }
  entry.destination = destination;
}

v8::Local<v8::Value> ContextBridgeObjectCache::ObjectPrototypeIn(v8::Local<v8::Context> destination) {
  // Only the last context is remembered, so alternating destinations repeat the lookup.
  if (prototype_context_ != destination) {
    v8::Context::Scope scope(destination);
    object_prototype_ = v8::Object::New(destination->GetIsolate())->GetPrototype();
    prototype_context_ = destination;
  }
  return object_prototype_;
}

}  // namespace context_bridge
