#pragma once

// A <canvas> element's script members: width and height (setting one clears the canvas, as a browser does),
// getContext('2d') (one CanvasRenderingContext2D per element, drawing through canvas_context_2d.h; any other
// kind answers null) and toDataURL (PNG); and the context's members: its drawing state (fillStyle,
// strokeStyle as CSS colours, lineWidth, lineCap, lineJoin, miterLimit, globalAlpha, font, textAlign,
// textBaseline), rectangles, paths, text, drawImage of a canvas or a loaded image, transforms, save and
// restore, getImageData, putImageData and createImageData.
//
// The pixels are the element's for the document's life; the page shows them where the canvas's box is.

#include <v8.h>

namespace web {

void InstallCanvasMembers(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> element_template);

}  // namespace web
