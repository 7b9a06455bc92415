#pragma once

// Draws a document (document_content.h) the way the stand-in engine shows it: its box tree laid out and painted
// as its style says (layout/), or, for a document without one, its blocks stacked from the top, each wrapped to
// the width, headings larger and bold, preformatted text in a monospace face, the text shaped by Pango. It draws on a
// bitmap (captures, offscreen frames) or, page by page, on any cairo context (printing to a PDF surface).
//
//   std::optional<gfx::Bitmap> shot = gfx::DocumentPainter::PaintToBitmap(content, gfx::Size(800, 600), 2.0f);
//
//   gfx::DocumentPainter pages(content, /*width=*/700, /*page_height=*/900);
//   for (int i = 0; i < pages.page_count(); ++i) pages.PaintPage(pdf_context, i);
//
// Lengths are CSS pixels (96 to the inch); a caller that draws in other units scales its context first. The
// layout does not depend on the context it is drawn on, so a page has the same lines on a bitmap and in a PDF.
// One thread at a time.

#include <memory>
#include <optional>
#include <vector>

#include "engine/ui/gfx/bitmap.h"
#include "engine/ui/gfx/document_content.h"
#include "engine/ui/gfx/size.h"

typedef struct _cairo cairo_t;

namespace gfx {

class DocumentPainter {
 public:
  // The space kept free around the blocks of a document, as a page's body margin.
  static constexpr double kBodyMargin = 8;

  // Lays `content` out `width` wide in pages of `page_height`; a page height of 0 gives one page as long as the
  // document. Lines go to the next page when they do not fit, and so does a block that asks for a page break.
  DocumentPainter(const DocumentContent& content, double width, double page_height = 0);
  DocumentPainter(const DocumentPainter&) = delete;
  DocumentPainter& operator=(const DocumentPainter&) = delete;
  ~DocumentPainter();

  // At least one, also for a document without text.
  int page_count() const { return page_count_; }
  // The height the blocks take on one endless page, margins included.
  double content_height() const { return content_height_; }

  // Draws the text of page `index` (0 based) with its top left corner at the context's origin. No background:
  // the caller decides whether the page gets one. With `tag_blocks`, each block's lines on the page are marked
  // as one structure element of its kind (P, H1 to H6, Code), for a tagged PDF.
  void PaintPage(cairo_t* context, int index, bool tag_blocks = false) const;

  // Where the first line of the content's block `block_index` went as the blocks alone lay it out: its page and
  // the top of the line; nullopt for a block without text.
  struct Placement {
    int page = 0;
    double top = 0;
  };
  std::optional<Placement> PlacementOf(size_t block_index) const;

  // The document's background and the top `size` of its text, at `scale` device pixels per CSS pixel; the
  // bitmap is `size` x `scale` rounded up. The box tree is laid out for a viewport of `viewport` (of `size`
  // when empty). Nullopt for an empty size or one beyond the bitmap limits.
  static std::optional<Bitmap> PaintToBitmap(const DocumentContent& content, const Size& size, float scale,
                                             const Size& viewport = Size());

 private:
  struct Block;
  struct PlacedLine {
    int page = 0;
    // Into `blocks_`, and into the content's blocks.
    size_t block = 0;
    size_t source_block = 0;
    int line = 0;
    double x = 0;
    double top = 0;
    // The line's baseline on its page.
    double baseline = 0;
  };

  uint32_t text_argb_;
  std::shared_ptr<layout::Box> boxes_;
  double page_height_ = 0;
  // Where each page of the box tree starts in the document: every page height, and where a box asks for a
  // new page.
  std::vector<double> page_tops_;
  std::vector<DocumentBlock::Kind> kinds_;
  std::vector<int> levels_;
  std::vector<std::unique_ptr<Block>> blocks_;
  std::vector<PlacedLine> lines_;
  int page_count_ = 1;
  double content_height_ = 0;
};

}  // namespace gfx
