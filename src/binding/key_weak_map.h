#pragma once

// A map from a key to a script object that does not keep the object alive: once the engine collects the
// object, its entry is gone. The window objects by id and each window's child windows are kept in one.
//
//   binding::KeyWeakMap<int32_t> windows;
//   windows.Set(isolate, id, wrapper);
//   v8::Local<v8::Object> found;
//   if (windows.Get(isolate, id).ToLocal(&found)) ...
//
// Entries are visited in ascending key order. One isolate, its thread only.

#include <v8.h>

#include <map>
#include <memory>
#include <vector>

namespace binding {

template <typename K>
class KeyWeakMap {
 public:
  KeyWeakMap() = default;
  KeyWeakMap(const KeyWeakMap&) = delete;
  KeyWeakMap& operator=(const KeyWeakMap&) = delete;
  // The entries' weak handles are reset with them: no callback reaches a map that is gone.
  ~KeyWeakMap() = default;

  // Replaces an entry of the same key.
  void Set(v8::Isolate* isolate, const K& key, v8::Local<v8::Object> object) {
    auto entry = std::make_unique<Entry>();
    entry->map = this;
    entry->key = key;
    entry->object.Reset(isolate, object);
    entry->object.SetWeak(entry.get(), &KeyWeakMap::OnObjectCollected, v8::WeakCallbackType::kParameter);
    entries_[key] = std::move(entry);
  }

  // Empty when there is no such key (or its object was collected).
  v8::MaybeLocal<v8::Object> Get(v8::Isolate* isolate, const K& key) const {
    const auto found = entries_.find(key);
    if (found == entries_.end()) return {};
    return v8::Local<v8::Object>::New(isolate, found->second->object);
  }

  bool Has(const K& key) const { return entries_.count(key) > 0; }
  void Remove(const K& key) { entries_.erase(key); }
  size_t size() const { return entries_.size(); }

  std::vector<K> Keys() const {
    std::vector<K> keys;
    for (const auto& [key, entry] : entries_) keys.push_back(key);
    return keys;
  }

  std::vector<v8::Local<v8::Object>> Values(v8::Isolate* isolate) const {
    std::vector<v8::Local<v8::Object>> values;
    for (const auto& [key, entry] : entries_) values.push_back(v8::Local<v8::Object>::New(isolate, entry->object));
    return values;
  }

 private:
  struct Entry {
    KeyWeakMap* map = nullptr;
    K key{};
    v8::Global<v8::Object> object;
  };

  static void OnObjectCollected(const v8::WeakCallbackInfo<Entry>& info) {
    Entry* entry = info.GetParameter();
    // The entry resets its handle as it goes, as the first weak pass requires.
    entry->map->entries_.erase(entry->key);
  }

  std::map<K, std::unique_ptr<Entry>> entries_;
};

}  // namespace binding
