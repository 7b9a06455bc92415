// Inline layout: the inline descendants of a block flattened into one Pango layout, text runs with their
// white space processed as their style says, forced breaks as line separators, inline blocks as shapes.

#include "engine/ui/layout/inline_content.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/ui/layout/font_description.h"
#include "engine/ui/layout/formatting.h"
#include "engine/ui/layout/layout_pass.h"
#include "engine/ui/layout/text_layout_cache.h"

namespace layout {

InlineContent::InlineContent(PangoLayout* layout, double x, double y) : x(x), y(y), layout_(layout) {}

// Gives up the one reference the constructor took over. Copying is deleted so that it is given up
// only once.
InlineContent::~InlineContent() { g_object_unref(layout_); }

namespace {

// U+FFFC, the stand-in of an inline block in the text.
constexpr std::string_view kObjectReplacement = "\xEF\xBF\xBC";
// U+2028, where a <br> breaks the line.
constexpr std::string_view kLineSeparator = "\xE2\x80\xA8";

// For these three values AddText folds a stretch of white space into one space; for other values
// it keeps the characters, apart from a carriage return, which becomes a space.
bool CollapsesSpaces(WhiteSpace white_space) {
  return white_space == WhiteSpace::kNormal || white_space == WhiteSpace::kNoWrap ||
         white_space == WhiteSpace::kPreLine;
}

// The bytes [start, end) of the builder's text that came from a box. The range is empty for an
// inline box without content or a text whose white space all collapsed.
struct Run {
  Box* box;
  size_t start;
  size_t end;
};

struct Strut {
  double ascent = 0;
  double descent = 0;
};
Strut StrutOf(const Style& style);

// Collects a block's inline content and turns it into a Pango layout. Build must run first and
// once: it fills the text, the attributes, the runs and most of the cache key, which MakeLayout
// then completes. When measuring, inline blocks are only asked for their intrinsic widths and are
// not laid out.
class ContentBuilder {
 public:
  // With `measure`, inline blocks take `measure_max` ? their widest : their narrowest width and no height.
  ContentBuilder(Box& holder, double width, bool measure, bool measure_max)
      : holder_(holder), width_(width), measure_(measure), measure_max_(measure_max) {
    attributes_ = pango_attr_list_new();
  }
  ~ContentBuilder() {
    // A layout made from the list holds its own reference, so it outlives the builder.
    if (attributes_) pango_attr_list_unref(attributes_);
  }

  // The holder's children in order; inline boxes are entered, their ranges recorded on the way out.
  void Build() {
    struct Frame {
      Box* box;
      size_t next_child;
      size_t start;
    };
    // An explicit stack in place of recursion, so deeply nested inline boxes do not use up the
    // call stack.
    std::vector<Frame> stack{{&holder_, 0, 0}};
    while (!stack.empty()) {
      Frame& frame = stack.back();
      if (frame.next_child == frame.box->children.size()) {
        // Recorded on leaving, so a box's run follows those of its descendants and spans their
        // text. The holder itself gets no run, as its place is set by whoever lays it out.
        if (frame.box != &holder_) runs_.push_back({frame.box, frame.start, text_.size()});
        stack.pop_back();
        continue;
      }
      Box& child = *frame.box->children[frame.next_child++];
      if (child.IsOutOfFlow() || child.style.float_ != Float::kNone) {
        // These leave no character in the text, so the words around them join as if the box were
        // not there. The caller places or measures them.
        out_of_line_.push_back(&child);
        continue;
      }
      switch (child.kind) {
        case Box::Kind::kText:
          AddText(child);
          continue;
        case Box::Kind::kLineBreak: {
          const size_t start = text_.size();
          text_.append(kLineSeparator);
          // Collapsible space after the break is dropped, just as at the start of the content.
          last_was_space_ = true;
          runs_.push_back({&child, start, text_.size()});
          continue;
        }
        case Box::Kind::kElement:
        case Box::Kind::kAnonymous:
          break;
      }
      if (child.style.display == Display::kInline) {
        // The push may move the stack's storage and leave `frame` dangling, so it must not be used
        // after this. Its next_child has already been advanced, so the walk resumes at the
        // following sibling.
        stack.push_back({&child, 0, text_.size()});
        continue;
      }
      AddAtomic(child);
    }
    // Trailing collapsible space goes.
    if (!text_.empty() && text_.back() == ' ' && trailing_space_collapsible_) text_.pop_back();
  }

  // The caller owns the layout. A pass with a text layout cache takes an equal one from there.
  PangoLayout* MakeLayout() {
    const WhiteSpace white_space = holder_.style.white_space;
    const bool wraps = white_space != WhiteSpace::kNoWrap && white_space != WhiteSpace::kPre;
    // Pango reads -1 as no limit, which serves both text that must not wrap and the negative width
    // given for the widest measure. A width of 0 instead breaks at every opportunity.
    const int pango_width = wraps && width_ >= 0 ? static_cast<int>(width_ * PANGO_SCALE) : -1;
    LayoutPass& pass = LayoutPass::Current();
    TextLayoutCache* cache = pass.text_layouts();
    // Build has already put the ranges, styles and shapes in the key; what belongs to the layout
    // as a whole follows here. Anything new that changes the layout must go into the key too, or
    // two different layouts would count as equal.
    if (cache) {
      AddFontToKey(holder_.style);
      AppendToKey(pango_width);
      AppendToKey(holder_.style.text_align);
      key_.append(text_);
      if (PangoLayout* kept = cache->Find(key_, pass.number())) return kept;
    }
    PangoLayout* layout = pango_layout_new(TextLayoutContext());
    PangoFontDescription* font = NewFontDescription(holder_.style);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_width(layout, pango_width);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
    switch (holder_.style.text_align) {
      case TextAlign::kCenter:
        pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
        break;
      case TextAlign::kRight:
        pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT);
        break;
      case TextAlign::kJustify:
        pango_layout_set_justify(layout, true);
        break;
      case TextAlign::kStart:
      case TextAlign::kLeft:
        break;
    }
    pango_layout_set_text(layout, text_.data(), static_cast<int>(text_.size()));
    pango_layout_set_attributes(layout, attributes_);
    if (cache) {
      // Breaking and shaping happen now, once, rather than in whichever later reader comes first.
      pango_layout_get_extents(layout, nullptr, nullptr);
      // The key is moved away here, so with a cache a builder can make its layout only once.
      cache->Keep(std::move(key_), layout, pass.number());
    }
    return layout;
  }

  const std::string& text() const { return text_; }
  const std::vector<Run>& runs() const { return runs_; }
  const std::vector<Box*>& atomics() const { return atomics_; }
  const std::vector<Box*>& out_of_line() const { return out_of_line_; }

 private:
  // Appends a text box after white space processing. Since last_was_space_ carries over from box
  // to box, spaces collapse across their borders: "a  b\n" followed by " c" gives "a b c", with
  // runs 0 to 4 and 4 to 5.
  void AddText(Box& box) {
    const WhiteSpace white_space = box.style.white_space;
    const size_t start = text_.size();
    if (CollapsesSpaces(white_space)) {
      for (char c : box.text) {
        const bool newline = c == '\n';
        if (newline && white_space == WhiteSpace::kPreLine) {
          // Under pre-line a newline survives but the spaces around it go: the one before is taken
          // back here, and those after are skipped because last_was_space_ is set.
          if (!text_.empty() && text_.back() == ' ') text_.pop_back();
          text_.append(kLineSeparator);
          last_was_space_ = true;
          continue;
        }
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
          if (!last_was_space_) text_.push_back(' ');
          last_was_space_ = true;
          continue;
        }
        text_.push_back(c);
        last_was_space_ = false;
      }
      trailing_space_collapsible_ = true;
    } else {
      for (char c : box.text) text_.push_back(c == '\n' ? '\n' : c == '\r' ? ' ' : c);
      // Lets collapsible text that follows drop its leading space after a preserved one. An empty
      // box leaves the state as the text before it set it.
      if (!box.text.empty()) last_was_space_ = box.text.back() == ' ' || box.text.back() == '\n';
      trailing_space_collapsible_ = false;
    }
    runs_.push_back({&box, start, text_.size()});
    AddStyle(box.style, start, text_.size());
  }

  // Puts an inline block into the text as one character whose shape attribute reserves the room
  // for its margin box. Outside measuring, this is also where the block gets its size; its
  // position has to wait until the lines are broken.
  void AddAtomic(Box& box) {
    double width = 0, height = 0;
    if (measure_) {
      const IntrinsicWidths widths = IntrinsicWidthsOf(box);
      width = (measure_max_ ? widths.max : widths.min) + MeasuredHorizontalMargins(box);
    } else {
      Space space{std::max(0.0, width_)};
      space.shrink_to_fit = true;
      const BlockMargins margins = LayOutBlock(box, space);
      width = box.margin[kLeft] + box.width + box.margin[kRight];
      height = margins.top + box.height + margins.bottom;
      // The margins after collapsing replace the resolved ones, because LayOutInlineContent later
      // reads the bottom margin to stand the box on the baseline.
      box.margin[kTop] = margins.top;
      box.margin[kBottom] = margins.bottom;
    }
    const size_t start = text_.size();
    text_.append(kObjectReplacement);
    last_was_space_ = false;
    // The box stands on the baseline; its line is at least as tall as the strut, the holder's font and line
    // height above and below the baseline, as every line box is.
    const Strut strut = StrutOf(holder_.style);
    const double above = std::max(height, strut.ascent);
    // Pango measures from the baseline with y growing downwards, so the top is negative. A box 20
    // high with a strut of 12 above and 4 below gets a logical y of -20 * 1024 and a height of 24
    // * 1024.
    const PangoRectangle ink{0, static_cast<int>(-height * PANGO_SCALE), static_cast<int>(width * PANGO_SCALE),
                             static_cast<int>(height * PANGO_SCALE)};
    const PangoRectangle logical{0, static_cast<int>(-above * PANGO_SCALE), static_cast<int>(width * PANGO_SCALE),
                                 static_cast<int>((above + strut.descent) * PANGO_SCALE)};
    // In the text all inline blocks look alike, so their place and size must be in the key to tell
    // the layouts apart.
    AppendToKey(start);
    AppendToKey(ink);
    AppendToKey(logical);
    PangoAttribute* shape = pango_attr_shape_new(&ink, &logical);
    shape->start_index = static_cast<guint>(start);
    shape->end_index = static_cast<guint>(text_.size());
    // The list takes the attribute over, so it is not freed here.
    pango_attr_list_insert(attributes_, shape);
    atomics_.push_back(&box);
    runs_.push_back({&box, start, text_.size()});
  }

  void AddStyle(const Style& style, size_t start, size_t end) {
    if (start == end) return;
    AppendToKey(start);
    AppendToKey(end);
    AddFontToKey(style);
    AppendToKey(style.color);
    AppendToKey(style.underline);
    AppendToKey(style.line_through);
    // Auto is keyed as -1 because it adds no line height attribute below, unlike a resolved
    // length.
    AppendToKey(style.line_height.is_auto() ? -1.0 : style.line_height.Resolve(style.font_size));
    auto insert = [&](PangoAttribute* attribute) {
      attribute->start_index = static_cast<guint>(start);
      attribute->end_index = static_cast<guint>(end);
      pango_attr_list_insert(attributes_, attribute);
    };
    PangoFontDescription* font = NewFontDescription(style);
    // The attribute copies the description, which is why it can be freed right after.
    insert(pango_attr_font_desc_new(font));
    pango_font_description_free(font);
    // Colours hold alpha, red, green and blue from the highest byte down. Multiplying by 257
    // stretches 8 bits to Pango's 16 exactly: 255 becomes 65535 and 128 becomes 32896.
    auto channel = [&](int shift) { return static_cast<guint16>(((style.color >> shift) & 0xFF) * 257); };
    insert(pango_attr_foreground_new(channel(16), channel(8), channel(0)));
    insert(pango_attr_foreground_alpha_new(channel(24)));
    if (style.underline) insert(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (style.line_through) insert(pango_attr_strikethrough_new(true));
    if (!style.line_height.is_auto()) {
      insert(pango_attr_line_height_new_absolute(
          static_cast<int>(style.line_height.Resolve(style.font_size) * PANGO_SCALE)));
    }
  }

  // The key of the layout in a text layout cache: everything that went into making it, in the order it went.
  template <typename Value>
  void AppendToKey(const Value& value) {
    // The raw bytes are the key, so a value must not hold pointers to its content, and padding
    // bytes in a struct could make equal values differ.
    static_assert(std::is_trivially_copyable_v<Value>);
    key_.append(reinterpret_cast<const char*>(&value), sizeof value);
  }
  void AddFontToKey(const Style& style) {
    AppendToKey(style.font_size);
    AppendToKey(style.font_weight);
    AppendToKey(style.italic);
    // The length goes before the name so that the end of the name cannot be mistaken for the start
    // of the next field.
    AppendToKey(style.font_family.size());
    key_.append(style.font_family);
  }

  Box& holder_;
  const double width_;
  const bool measure_;
  const bool measure_max_;
  std::string text_;
  // Leading space of the content goes.
  bool last_was_space_ = true;
  bool trailing_space_collapsible_ = false;
  PangoAttrList* attributes_;
  std::string key_;
  std::vector<Run> runs_;
  std::vector<Box*> atomics_;
  std::vector<Box*> out_of_line_;
};

// How far a line of the style's font reaches above and below its baseline, with the half-leading of a line
// height the style gives.
Strut StrutOf(const Style& style) {
  PangoFontDescription* font = NewFontDescription(style);
  PangoFontMetrics* metrics = pango_context_get_metrics(TextLayoutContext(), font, nullptr);
  pango_font_description_free(font);
  Strut strut{static_cast<double>(pango_font_metrics_get_ascent(metrics)) / PANGO_SCALE,
              static_cast<double>(pango_font_metrics_get_descent(metrics)) / PANGO_SCALE};
  pango_font_metrics_unref(metrics);
  if (!style.line_height.is_auto()) {
    // Negative when the line height is less than the font's own. With ascent 15 and descent 5, a
    // line height of 30 gives 20 and 10, and one of 16 gives 13 and 3.
    const double half_leading = (style.line_height.Resolve(style.font_size) - strut.ascent - strut.descent) / 2;
    strut.ascent += half_leading;
    strut.descent += half_leading;
  }
  return strut;
}

double LayoutWidth(PangoLayout* layout) {
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  // The right edge counted from the layout's origin, so an offset of the lines from that origin is
  // included.
  return static_cast<double>(logical.x + logical.width) / PANGO_SCALE;
}

}  // namespace

// Works in three steps: the builder flattens the content and sizes the inline blocks, floats are
// laid out and placed, then the lines are read back from Pango to give every run its fragments or
// position. All positions count from the border box of `box`.
double LayOutInlineContent(Box& box, double width) {
  ContentBuilder builder(box, width, /*measure=*/false, false);
  builder.Build();
  const double left = box.border[kLeft] + box.padding[kLeft];
  double top = box.border[kTop] + box.padding[kTop];

  // Floats in a line box's block are set in a row above the lines.
  double float_left = 0, float_right = width, float_bottom = 0;
  for (Box* out : builder.out_of_line()) {
    if (out->IsOutOfFlow()) {
      // Where the box would stand without insets: the corner of the content box, whatever text
      // comes before it. LayOutOutOfFlow uses it for an axis whose insets are both auto.
      out->static_x = left;
      out->static_y = top;
      continue;
    }
    Space space{width};
    space.shrink_to_fit = true;
    const BlockMargins margins = LayOutBlock(*out, space);
    const double outer = out->margin[kLeft] + out->width + out->margin[kRight];
    if (out->style.float_ == Float::kLeft) {
      out->x = left + float_left + out->margin[kLeft];
      float_left += outer;
    } else {
      // Right floats fill the row from its right end inwards: in a width of 300, two that are 50
      // wide with margins start at 250 and 200.
      float_right -= outer;
      out->x = left + float_right + out->margin[kLeft];
    }
    out->y = top + margins.top;
    float_bottom = std::max(float_bottom, margins.top + out->height + margins.bottom);
  }
  top += float_bottom;

  if (builder.text().empty()) {
    // Drops the lines an earlier layout may have left, so that none remain for a block now without
    // text.
    box.lines.reset();
    return float_bottom;
  }
  PangoLayout* layout = builder.MakeLayout();
  // From here box.lines owns the layout; the plain pointer stays usable below because box.lines is
  // not replaced again.
  box.lines = std::make_unique<InlineContent>(layout, left, top);

  // Every run's fragments, line by line.
  for (const Run& run : builder.runs()) run.box->fragments.clear();
  PangoLayoutIter* iter = pango_layout_get_iter(layout);
  do {
    PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
    PangoRectangle logical;
    pango_layout_iter_get_line_extents(iter, nullptr, &logical);
    const double line_top = static_cast<double>(logical.y) / PANGO_SCALE;
    const double line_height = static_cast<double>(logical.height) / PANGO_SCALE;
    const double baseline = static_cast<double>(pango_layout_iter_get_baseline(iter)) / PANGO_SCALE;
    const size_t line_start = static_cast<size_t>(line->start_index);
    const size_t line_end = line_start + static_cast<size_t>(line->length);
    for (const Run& run : builder.runs()) {
      // The part of the run that lies on this line: a run of 4 to 20 on a line of 10 to 30 gives
      // 10 to 20. A run over several lines gets one fragment from each.
      const size_t start = std::max(run.start, line_start);
      const size_t end = std::min(run.end, line_end);
      // An empty run still gets a fragment of no width on the line it falls in, so an empty inline
      // box has a place.
      if (start >= end && !(run.start == run.end && run.start >= line_start && run.start < line_end)) continue;
      // The run's left and right edge on the line (left to right text): its first character's leading
      // edge, its last one's trailing edge.
      size_t last = end > start ? end - 1 : start;
      while (last > start && (static_cast<unsigned char>(builder.text()[last]) & 0xC0) == 0x80) --last;
      int left_x = 0, right_x = 0;
      pango_layout_line_index_to_x(line, static_cast<int>(start), 0, &left_x);
      // Here `last` must be the first byte of a character. For a run of 5 to 7 holding one
      // two-byte character, it has been moved back from 6 to 5.
      pango_layout_line_index_to_x(line, static_cast<int>(last), end > start ? 1 : 0, &right_x);
      // In right-to-left text the leading edge is the right one; swapping keeps the width from
      // turning negative.
      if (right_x < left_x) std::swap(left_x, right_x);
      {
        const double x0 = static_cast<double>(left_x) / PANGO_SCALE;
        const double x1 = static_cast<double>(right_x) / PANGO_SCALE;
        if (run.box->kind == Box::Kind::kText || run.box->kind == Box::Kind::kLineBreak ||
            run.box->style.display == Display::kInline) {
          run.box->fragments.emplace_back(static_cast<float>(left + x0), static_cast<float>(top + line_top),
                                          static_cast<float>(x1 - x0), static_cast<float>(line_height));
        } else {
          // An inline block: its margin box stands on the baseline.
          run.box->x = left + x0 + run.box->margin[kLeft];
          // With the baseline at 20, a height of 12 and a bottom margin of 2, the border box
          // starts 6 below the top of the lines.
          run.box->y = top + baseline - run.box->margin[kBottom] - run.box->height;
        }
      }
    }
  } while (pango_layout_iter_next_line(iter));
  pango_layout_iter_free(iter);

  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  return float_bottom + static_cast<double>(logical.height) / PANGO_SCALE;
}

// Builds the content twice, since inline blocks take a different width in each pass. The narrowest
// is the larger of the longest unbreakable piece and the widest float's minimum; the widest sets
// all floats side by side, so maximums of 100 and 60 count as 160.
IntrinsicWidths InlineIntrinsicWidths(Box& box) {
  IntrinsicWidths widths;
  for (bool widest : {false, true}) {
    ContentBuilder builder(box, widest ? -1 : 0, /*measure=*/true, widest);
    builder.Build();
    double floats = 0;
    for (Box* out : builder.out_of_line()) {
      if (out->IsOutOfFlow()) continue;
      const IntrinsicWidths float_widths = IntrinsicWidthsOf(*out);
      floats = widest ? floats + float_widths.max : std::max(floats, float_widths.min);
    }
    double lines = 0;
    if (!builder.text().empty()) {
      PangoLayout* layout = builder.MakeLayout();
      lines = LayoutWidth(layout);
      // Measuring leaves no lines in the box, so the reference is given back at once.
      g_object_unref(layout);
    }
    (widest ? widths.max : widths.min) = std::max(lines, floats);
  }
  return widths;
}

}  // namespace layout
