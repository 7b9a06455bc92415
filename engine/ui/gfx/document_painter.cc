/*
 * Lays a document out once, in the constructor, and then draws it page by page in PaintPage. The
 * blocks are shaped by Pango into placed lines, each with its page and position, and PlacementOf
 * answers from those lines. When there is a box tree, its layout replaces the page count and the
 * height, and PaintPage draws the boxes instead of the lines. PaintToBitmap paints a box tree
 * directly, without pages, and otherwise goes through a temporary painter with one endless page.
 */
#include "engine/ui/gfx/document_painter.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/base/logging.h"
#include "engine/ui/gfx/canvas.h"
#include "engine/ui/gfx/rect_f.h"
#include "engine/ui/layout/box_painter.h"
#include "engine/ui/layout/font_description.h"
#include "engine/ui/layout/layout.h"

namespace gfx {

namespace {

struct BlockStyle {
  const char* family;
  double font_size;
  bool bold;
  double margin_top;
  double margin_bottom;
};

// The stand-in's style sheet: the sizes and margins a browser's default style gives these blocks.
BlockStyle StyleOf(const DocumentBlock& block) {
  switch (block.kind) {
    case DocumentBlock::Kind::kHeading: {
      static constexpr double kSizes[] = {32, 24, 18.72, 16, 13.28, 10.72};
      static constexpr double kMargins[] = {21.44, 19.92, 18.72, 21.28, 22.18, 24.97};
      // The clamp keeps the table index in range: level 0 is styled as level 1 (32 pixels), level
      // 9 as level 6 (10.72).
      const int level = std::clamp(block.heading_level, 1, 6) - 1;
      return {"Sans", kSizes[level], true, kMargins[level], kMargins[level]};
    }
    case DocumentBlock::Kind::kPreformatted:
      return {"Monospace", 13, false, 13, 13};
    case DocumentBlock::Kind::kCaption:
      return {"Sans", 10, false, 0, 0};
    case DocumentBlock::Kind::kParagraph:
      break;
  }
  return {"Sans", 16, false, 16, 16};
}

// Shifts one byte down and maps it to cairo's 0..1 range: 0xFF2060A0 with shift 8 gives 0x60, 96 /
// 255 = 0.376.
double Channel(uint32_t argb, int shift) { return ((argb >> shift) & 0xFF) / 255.0; }

// The structure element of a block in a tagged PDF.
std::string TagOf(DocumentBlock::Kind kind, int level) {
  switch (kind) {
    case DocumentBlock::Kind::kHeading:
      // The same clamp as in StyleOf, so the tag agrees with the size drawn.
      return "H" + std::to_string(std::clamp(level, 1, 6));
    case DocumentBlock::Kind::kPreformatted:
      return "Code";
    case DocumentBlock::Kind::kCaption:
    case DocumentBlock::Kind::kParagraph:
      break;
  }
  return "P";
}

}  // namespace

// Owns one reference to a Pango layout and drops it on destruction; a copy would drop it twice.
struct DocumentPainter::Block {
  explicit Block(PangoLayout* layout) : layout(layout) {}
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;
  ~Block() { g_object_unref(layout); }

  PangoLayout* const layout;
};

DocumentPainter::DocumentPainter(const DocumentContent& content, double width, double page_height)
    : text_argb_(content.text_argb), boxes_(content.boxes), page_height_(page_height) {
  const bool paged = page_height > 0;
  // A negative width would turn wrapping off in Pango: a width of 10 leaves 10 - 16 = -6, which
  // becomes 1.
  const double wrap_width = std::max(1.0, width - 2 * kBodyMargin);
  const double page_bottom = page_height - kBodyMargin;

  PangoContext* context = layout::TextLayoutContext();
  int page = 0;
  double y = kBodyMargin;
  bool page_empty = true;
  double previous_margin = 0;
  for (size_t source_block = 0; source_block < content.blocks.size(); ++source_block) {
    const DocumentBlock& block = content.blocks[source_block];
    // Skipped blocks make the two indices differ: for "A", "", "B", the last has block 1 and
    // source_block 2. kinds_, levels_ and blocks_ grow together and share the first index.
    if (block.text.empty()) continue;
    kinds_.push_back(block.kind);
    levels_.push_back(block.heading_level);
    const BlockStyle style = StyleOf(block);
    PangoLayout* layout = pango_layout_new(context);
    blocks_.push_back(std::make_unique<Block>(layout));
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, style.family);
    // The absolute size is in Pango units of a pixel, so the font resolution does not scale it as
    // it would a size in points.
    pango_font_description_set_absolute_size(font, style.font_size * PANGO_SCALE);
    pango_font_description_set_weight(font, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_width(layout, static_cast<int>(wrap_width * PANGO_SCALE));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_text(layout, block.text.data(), static_cast<int>(block.text.size()));

    // A break asked for on a page still empty is ignored, so it leaves no blank page.
    if (paged && block.page_break_before && !page_empty) {
      ++page;
      y = kBodyMargin;
      page_empty = true;
    }
    // Neighbouring margins collapse to the larger one: a paragraph (16) before a level 1 heading
    // (21.44) leaves 21.44. The first block on a page gets no top margin.
    if (!page_empty) y += std::max(previous_margin, style.margin_top);

    PangoLayoutIter* lines = pango_layout_get_iter(layout);
    int line_index = 0;
    do {
      PangoRectangle logical;
      pango_layout_iter_get_line_extents(lines, nullptr, &logical);
      const double line_top = static_cast<double>(logical.y) / PANGO_SCALE;
      const double line_height = static_cast<double>(logical.height) / PANGO_SCALE;
      const double baseline = static_cast<double>(pango_layout_iter_get_baseline(lines)) / PANGO_SCALE;
      // A line taller than the page is still placed when the page is empty, so it cannot push
      // itself on forever.
      if (paged && !page_empty && y + line_height > page_bottom) {
        ++page;
        y = kBodyMargin;
      }
      // The line index counts through the whole layout, across pages, because PaintPage uses it to
      // fetch the line again. Pango measures from the top of the layout, hence baseline -
      // line_top.
      lines_.push_back({page, blocks_.size() - 1, source_block, line_index,
                        kBodyMargin + static_cast<double>(logical.x) / PANGO_SCALE, y, y + baseline - line_top});
      y += line_height;
      page_empty = false;
      ++line_index;
    } while (pango_layout_iter_next_line(lines));
    pango_layout_iter_free(lines);
    previous_margin = style.margin_bottom;
  }
  page_count_ = page + 1;
  content_height_ = page_empty ? 2 * kBodyMargin : y + kBodyMargin;
  if (boxes_) {
    // This writes positions into the shared tree. The page tops below fit only that layout, so the
    // tree must not be laid out at another size before PaintPage.
    layout::LayOut(*boxes_, width, paged ? page_height : 0);
    content_height_ = layout::DocumentHeight(*boxes_);
    page_tops_ = {0};
    if (paged) {
      std::vector<double> breaks;
      std::vector<const layout::Box*> stack{boxes_.get()};
      while (!stack.empty()) {
        const layout::Box* box = stack.back();
        stack.pop_back();
        // The break falls above the top margin, which moves to the new page with the box. The
        // order of the walk does not matter, as the breaks are sorted afterwards.
        if (box->style.break_before_page) breaks.push_back(box->y - box->margin[layout::kTop]);
        for (const auto& child : box->children) stack.push_back(child.get());
      }
      std::sort(breaks.begin(), breaks.end());
      breaks.push_back(content_height_);
      // Fills the way to each stop with full pages, then starts one at the stop. With pages of
      // 900, a break at 1000 and a height of 2000, the tops are 0, 900, 1000 and 1900.
      for (double stop : breaks) {
        while (page_tops_.back() + page_height < stop - 1e-6) page_tops_.push_back(page_tops_.back() + page_height);
        // The tolerance drops repeated stops, such as a box and its first child breaking at the
        // same place; the end of the content starts no page.
        if (stop > page_tops_.back() + 1e-6 && stop < content_height_) page_tops_.push_back(stop);
      }
    }
    page_count_ = static_cast<int>(page_tops_.size());
  }
}

// Defined here, where Block is complete, as unique_ptr needs that to delete it.
DocumentPainter::~DocumentPainter() = default;

void DocumentPainter::PaintPage(cairo_t* context, int index, bool tag_blocks) const {
  CHECK(context);
  if (boxes_) {
    cairo_save(context);
    if (page_height_ > 0 && index >= 0 && index < page_count_) {
      const double top = page_tops_[static_cast<size_t>(index)];
      const double bottom = index + 1 < page_count_ ? page_tops_[static_cast<size_t>(index) + 1] : top + page_height_;
      // Cuts the page off where the next one starts, so a page ended early by a break (900 to 1000
      // above) shows only 100. The clip is set before the translation, in page coordinates, and is
      // wide enough to cut only vertically.
      cairo_rectangle(context, -1e6, 0, 2e6, std::min(page_height_, bottom - top));
      cairo_clip(context);
      cairo_translate(context, 0, -top);
    }
    // A box tree page is tagged as one Div, not block by block.
    if (tag_blocks) cairo_tag_begin(context, "Div", nullptr);
    layout::PaintBoxTree(context, *boxes_);
    if (tag_blocks) cairo_tag_end(context, "Div");
    cairo_restore(context);
    return;
  }
  cairo_save(context);
  cairo_set_source_rgba(context, Channel(text_argb_, 16), Channel(text_argb_, 8), Channel(text_argb_, 0),
                        Channel(text_argb_, 24));
  std::string open_tag;
  // An index no line has, so the first line on the page opens a tag.
  size_t open_block = blocks_.size();
  for (const PlacedLine& placed : lines_) {
    if (placed.page != index) continue;
    // Lines are stored in block order, so a change of block ends the element; a block split over
    // two pages gets one on each.
    if (tag_blocks && placed.block != open_block) {
      if (!open_tag.empty()) cairo_tag_end(context, open_tag.c_str());
      open_tag = TagOf(kinds_[placed.block], levels_[placed.block]);
      open_block = placed.block;
      cairo_tag_begin(context, open_tag.c_str(), nullptr);
    }
    PangoLayoutLine* line = pango_layout_get_line_readonly(blocks_[placed.block]->layout, placed.line);
    if (!line) continue;
    cairo_move_to(context, placed.x, placed.baseline);
    pango_cairo_show_layout_line(context, line);
  }
  if (!open_tag.empty()) cairo_tag_end(context, open_tag.c_str());
  cairo_restore(context);
}

std::optional<DocumentPainter::Placement> DocumentPainter::PlacementOf(size_t block_index) const {
  // The first match is the block's top line, since lines are stored in order.
  for (const PlacedLine& placed : lines_) {
    if (placed.source_block == block_index) return Placement{placed.page, placed.top};
  }
  return std::nullopt;
}

// static
std::optional<Bitmap> DocumentPainter::PaintToBitmap(const DocumentContent& content, const Size& size, float scale,
                                                     const Size& viewport) {
  // Written this way round, the test also rejects a NaN scale.
  if (size.IsEmpty() || !(scale > 0)) return std::nullopt;
  const double device_width = std::ceil(size.width() * static_cast<double>(scale));
  const double device_height = std::ceil(size.height() * static_cast<double>(scale));
  // Checked as doubles, before the casts to int could overflow.
  if (device_width > Bitmap::kMaxDimension || device_height > Bitmap::kMaxDimension) return std::nullopt;
  Canvas canvas(Size(static_cast<int>(device_width), static_cast<int>(device_height)));
  cairo_t* context = canvas.cairo_context();
  if (!context) return std::nullopt;
  // Filled before scaling, in device pixels, so the edge gained by rounding up is covered too.
  canvas.FillRect(RectF(0, 0, static_cast<float>(device_width), static_cast<float>(device_height)),
                  content.background_argb);
  cairo_save(context);
  cairo_scale(context, scale, scale);
  if (content.boxes) {
    const Size& layout_size = viewport.IsEmpty() ? size : viewport;
    layout::LayOut(*content.boxes, layout_size.width(), layout_size.height());
    layout::PaintBoxTree(context, *content.boxes);
  } else {
    DocumentPainter(content, size.width()).PaintPage(context, 0);
  }
  cairo_restore(context);
  return canvas.ToBitmap();
}

}  // namespace gfx
