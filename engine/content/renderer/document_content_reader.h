#pragma once

// What a renderer tells the painter about its document: the body's background, the title, and the text in
// blocks, in document order. A paragraph, heading, list item, preformatted or other block element ends the
// text before it and starts its own; the text of scripts, styles and the head is not shown; white space folds
// outside preformatted blocks. A block element styled to break the page before it (page-break-before: always,
// break-before: page) gives its first block a page break.

#include "engine/renderer/dom/document.h"
#include "engine/ui/gfx/document_content.h"

namespace content {

gfx::DocumentContent ReadDocumentContent(const dom::Document& document);

}  // namespace content
