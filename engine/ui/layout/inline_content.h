#pragma once

// The lines of a block that holds inline content: one Pango layout for all its text, each run with the font,
// colour and decorations of the box it came from, atomic inlines (inline blocks) as shapes of their size.
// Pango breaks and shapes the lines; the boxes get their fragments from it.

typedef struct _PangoLayout PangoLayout;

namespace layout {

class InlineContent {
 public:
  // Takes the layout over.
  InlineContent(PangoLayout* layout, double x, double y);
  InlineContent(const InlineContent&) = delete;
  InlineContent& operator=(const InlineContent&) = delete;
  ~InlineContent();

  PangoLayout* layout() const { return layout_; }
  // Where the lines start, from the holding box's border box; layout.cc moves them to document coordinates.
  double x = 0;
  double y = 0;

 private:
  PangoLayout* const layout_;
};

}  // namespace layout
