#pragma once

// Pango layouts of inline content kept from one layout of a tree to the next. Breaking and shaping text is
// most of what laying a page out costs, and after a change most paragraphs come out of the next layout as
// they went in: same text, same styles, same width. A layout is found by a key that holds everything its
// making read (layout::InlineLayoutKey in inline_content.cc); what one layout run did not use is let go at
// its end, so the cache holds no more than the tree's own lines do.
//
// One cache per tree, used on the thread that lays the tree out (its layouts belong to that thread's Pango
// context).

#include <cstdint>
#include <string>
#include <unordered_map>

typedef struct _PangoLayout PangoLayout;

namespace layout {

class TextLayoutCache {
 public:
  TextLayoutCache() = default;
  TextLayoutCache(const TextLayoutCache&) = delete;
  TextLayoutCache& operator=(const TextLayoutCache&) = delete;
  ~TextLayoutCache();

  // A new reference to the layout kept under `key`, marked as used by layout run `run`; null when none is.
  PangoLayout* Find(const std::string& key, uint32_t run);
  // Keeps a reference to `layout` under `key` (which no layout is kept under yet), used by run `run`.
  void Keep(std::string key, PangoLayout* layout, uint32_t run);
  // Lets go of every layout that run `run` did not use.
  void DropUnusedBy(uint32_t run);

  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    PangoLayout* layout;
    uint32_t last_run;
  };
  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace layout
