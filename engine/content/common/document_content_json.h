#pragma once

// A document's content (the painter's record, engine/ui/gfx/document_content.h) as it travels from a renderer:
// JSON text of {"background", "text", "title", "blocks": [{"kind", "level", "text", "break"}], "boxes": [...]},
// the boxes flat in document order, each {"k": kind, "id": element number, "t": text, "m": a list item's
// outside marker, "s": computed style as declarations, "n": how many children follow}.
//
// The text comes from a renderer and is not trusted: the reader takes only that shape, with the colours as
// 32-bit numbers, kinds among the painter's and levels 1 to 6, boxes that make one tree no deeper than boxes
// may be; anything else gives nullopt.

#include <optional>
#include <string>
#include <string_view>

#include "engine/ui/gfx/document_content.h"

namespace content {

std::string DocumentContentToJson(const gfx::DocumentContent& content);
std::optional<gfx::DocumentContent> DocumentContentFromJson(std::string_view json);

}  // namespace content
