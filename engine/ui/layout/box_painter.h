#pragma once

// Paints a laid-out box tree (layout.h) on a cairo context in CSS pixels, document coordinates: backgrounds,
// borders with their radii, text, groups for opacity, clips for overflow. The canvas behind the root is the
// caller's to fill.

typedef struct _cairo cairo_t;

namespace layout {

struct Box;

void PaintBoxTree(cairo_t* context, const Box& root);

}  // namespace layout
