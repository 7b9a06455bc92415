/*
 * Turns a computed style into Pango terms for measuring and drawing text. NewFontDescription
 * builds the description and gets its family names from PangoFamilyList, while TextLayoutContext
 * supplies the context that such descriptions are measured and shaped in.
 */
#include "engine/ui/layout/font_description.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <string_view>

namespace layout {

namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n')) text.remove_suffix(1);
  return text;
}

std::string_view GenericFamily(std::string_view name) {
  if (name == "serif") return "Serif";
  if (name == "sans-serif" || name == "system-ui" || name == "ui-sans-serif" || name == "-apple-system") return "Sans";
  if (name == "monospace" || name == "ui-monospace") return "Monospace";
  return name;
}

}  // namespace

std::string PangoFamilyList(const std::string& font_family) {
  std::string list;
  std::string_view rest = font_family;
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    std::string_view name = Trim(rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    const bool quoted =
        name.size() >= 2 && (name.front() == '"' || name.front() == '\'') && name.back() == name.front();
    if (quoted) name = name.substr(1, name.size() - 2);
    if (name.empty()) continue;
    if (!list.empty()) list.push_back(',');
    // Only a bare name can be generic: serif becomes Serif, while "serif" in quotes asks for a
    // family of exactly that name and passes through unchanged.
    list.append(quoted ? name : GenericFamily(name));
  }
  return list.empty() ? "Serif" : list;
}

PangoContext* TextLayoutContext() {
  // The lambda runs on a thread's first call only, and later calls on that thread get the same
  // context, so callers must not unref it.
  static thread_local PangoContext* context = [] {
    PangoContext* made = pango_font_map_create_context(pango_cairo_font_map_get_default());
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(made, options);
    cairo_font_options_destroy(options);
    return made;
  }();
  return context;
}

PangoFontDescription* NewFontDescription(const Style& style) {
  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, PangoFamilyList(style.font_family).c_str());
  // Pango takes the size in units of 1/PANGO_SCALE, so 16 px becomes 16 * 1024 = 16384; a negative
  // size becomes 0.
  const double size = std::clamp(static_cast<double>(style.font_size), 0.0, static_cast<double>(kMaxDrawnFontSize));
  pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
  // The cast needs a number within the range of Pango's weights, 100 to 1000.
  pango_font_description_set_weight(font, static_cast<PangoWeight>(std::clamp(style.font_weight, 100, 1000)));
  pango_font_description_set_style(font, style.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  return font;
}

}  // namespace layout
