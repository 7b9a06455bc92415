#pragma once

// What the toolkit knows of a document when it draws one: its background, its title, its text block by block
// in document order, and its box tree with the computed style of every box. The renderer reads it from its
// document; the painter (document_painter.h) lays the boxes out and draws them (the blocks alone when there is
// no box tree), the blocks also serve the outline and the tags of a printed document.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/layout/box.h"

namespace gfx {

struct DocumentBlock {
  enum class Kind {
    kParagraph,
    // `heading_level` 1 to 6.
    kHeading,
    // Kept as written: spaces and line breaks are not folded.
    kPreformatted,
    // The small print of page headers and footers.
    kCaption,
  };

  Kind kind = Kind::kParagraph;
  int heading_level = 0;
  // UTF-8; the renderer has folded the white space of every kind but kPreformatted.
  std::string text;
  // The block starts a new page when the document is printed.
  bool page_break_before = false;

  bool operator==(const DocumentBlock&) const = default;
};

struct DocumentContent {
  // 32-bit ARGB.
  uint32_t background_argb = 0xFFFFFFFF;
  // Whether the document gave its background itself; otherwise whoever shows it may put its own beneath.
  bool has_document_background = false;
  uint32_t text_argb = 0xFF000000;
  std::string title;
  std::vector<DocumentBlock> blocks;
  // Laid out anew by whoever paints it.
  std::shared_ptr<layout::Box> boxes;

  bool operator==(const DocumentContent& other) const {
    const bool same_boxes =
        boxes == other.boxes || (boxes && other.boxes && layout::SameBoxTrees(*boxes, *other.boxes));
    return background_argb == other.background_argb && has_document_background == other.has_document_background &&
           text_argb == other.text_argb && title == other.title && blocks == other.blocks && same_boxes;
  }
};

}  // namespace gfx
