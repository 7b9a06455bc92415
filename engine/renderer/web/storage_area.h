#pragma once

// One storage area: the keys and values a document's script keeps in localStorage or sessionStorage, in key
// order. The areas of one kind are found by the origin's serialization.
//
//   web::StorageArea& area = web::LocalStorageArea(frame.origin());
//   area.SetItem(u"theme", u"dark");
//
// Nothing is written to disk: local areas last as long as the renderer process, session areas as long as their
// page's top frame. Renderer main thread only.

#include <map>
#include <optional>
#include <string>

#include "engine/net/origin.h"

namespace web {

class StorageArea {
 public:
  size_t length() const { return items_.size(); }
  // The `index`-th key in key order; nullopt past the end.
  std::optional<std::u16string> Key(size_t index) const;
  std::optional<std::u16string> GetItem(const std::u16string& key) const;
  void SetItem(const std::u16string& key, const std::u16string& value) { items_[key] = value; }
  void RemoveItem(const std::u16string& key) { items_.erase(key); }
  void Clear() { items_.clear(); }

 private:
  std::map<std::u16string, std::u16string> items_;
};

// The areas of one kind by origin; a frame's page keeps its session areas in one of these.
class StorageAreaMap {
 public:
  // Made on first use. An opaque origin has none of its own: callers refuse it first.
  StorageArea& AreaFor(const net::Origin& origin) { return areas_[origin.Serialize()]; }

 private:
  std::map<std::string, StorageArea> areas_;
};

// The renderer's local areas.
StorageAreaMap& LocalStorageAreas();

}  // namespace web
