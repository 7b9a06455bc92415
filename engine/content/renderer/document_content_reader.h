#pragma once

// What a renderer tells the painter about its document: the body's background, the title, and the text in
// blocks, in document order. A paragraph, heading, list item, preformatted or other block element ends the
// text before it and starts its own; the text of scripts, styles and the head is not shown; white space folds
// outside preformatted blocks. A block element styled to break the page before it (page-break-before: always,
// break-before: page) gives its first block a page break.
//
// Beside the blocks, the box tree with every box's computed style: the cascade of the user-agent sheet, the
// document's style elements, the sheets inserted from outside (`inserted`, when given) and the style
// attributes; the canvas background is the root's or the body's.

#include "engine/renderer/dom/document.h"
#include "engine/renderer/web/style_sheets.h"
#include "engine/ui/gfx/document_content.h"

namespace content {

gfx::DocumentContent ReadDocumentContent(const dom::Document& document,
                                         const web::InsertedStyleSheets* inserted = nullptr);

// The element drawn topmost at (x, y) of a viewport of `viewport_width` x `viewport_height` with the same
// boxes and styles (a text stands for its element); the document element where only the canvas is, null for a
// document without one.
const dom::Node* ElementAtPoint(const dom::Document& document, const web::InsertedStyleSheets* inserted, double x,
                                double y, int viewport_width, int viewport_height);

}  // namespace content
