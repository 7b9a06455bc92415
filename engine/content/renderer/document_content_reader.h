#pragma once

// What a renderer tells the painter about its document: the body's background, the title, and the text in
// blocks, in document order. A paragraph, heading, list item, preformatted or other block element ends the
// text before it and starts its own; the text of scripts, styles and the head is not shown; white space folds
// outside preformatted blocks. A block element styled to break the page before it (page-break-before: always,
// break-before: page) gives its first block a page break.
//
// Beside the blocks, when given, the document's box tree (the frame's layout builds it, web/frame_layout.h),
// with every box's computed style; the canvas background is the root's or the body's.

#include "engine/renderer/css/box_tree_builder.h"
#include "engine/renderer/dom/document.h"
#include "engine/ui/gfx/document_content.h"

namespace content {

gfx::DocumentContent ReadDocumentContent(const dom::Document& document, const css::BoxTree* boxes = nullptr);

}  // namespace content
