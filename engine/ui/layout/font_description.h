#pragma once

// The Pango font of a style: its family list with the generic families of CSS named as fontconfig knows them,
// its size in pixels (bounded, so that a huge size cannot make the rasteriser's work unbounded), weight and
// slant.

#include <string>

#include "engine/ui/layout/style.h"

typedef struct _PangoFontDescription PangoFontDescription;
typedef struct _PangoContext PangoContext;

namespace layout {

// The largest font size drawn; larger ones draw at this size.
inline constexpr float kMaxDrawnFontSize = 10000;

// "Georgia, 'Times New Roman', serif" -> "Georgia,Times New Roman,Serif"
std::string PangoFamilyList(const std::string& font_family);

// This thread's Pango context for laying text out, whose line breaks do not depend on the surface drawn on (no
// hinting of metrics, which would tie them to a device's pixel grid). It stays the thread's.
PangoContext* TextLayoutContext();

// The caller frees it (pango_font_description_free).
PangoFontDescription* NewFontDescription(const Style& style);

}  // namespace layout
