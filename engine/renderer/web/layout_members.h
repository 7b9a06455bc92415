#pragma once

// What a page's scripts ask of style and layout, answered from the frame's layout (frame_layout.h), laid out
// again first when the document changed, so the answers are those of the page as it is:
//
// - on elements: `style` (style_declaration.h), getBoundingClientRect, getClientRects, offsetWidth,
//   offsetHeight, offsetTop, offsetLeft, offsetParent, clientWidth, clientHeight, clientTop, clientLeft,
//   scrollWidth, scrollHeight, scrollTop, scrollLeft (writable on scrolling boxes), scrollIntoView;
// - on the window: getComputedStyle, innerWidth, innerHeight, devicePixelRatio (matchMedia is
//   media_query_lists.h's); on the document: elementFromPoint.
//
// Geometry is in CSS pixels from the viewport's top left corner; the document itself does not scroll.

#include <v8.h>

namespace web {

void InstallElementLayoutMembers(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> element_template);
void InstallWindowLayoutMembers(v8::Local<v8::Context> context, v8::Local<v8::Object> document);

}  // namespace web
