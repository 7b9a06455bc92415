#pragma once

// What the renderer's native members need of the call they answer: the frame and world of the calling context,
// the node a wrapper (or the context's document object) stands for, and the wrapper to hand back for a node.
//
//   int world = 0;
//   Frame* frame = CallingFrame(info, &world);          // null once the context was released
//   info.GetReturnValue().Set(WrapperOrNull(*frame, world, node->parent()));

#include <v8.h>

#include "engine/renderer/dom/node.h"

namespace web {

class Frame;

Frame* CallingFrame(const v8::FunctionCallbackInfo<v8::Value>& info, int* world_id);
// The node's wrapper in the world; the frame's document node answers with the world's `document` object. Null
// for a null node or when no wrapper can be made.
v8::Local<v8::Value> WrapperOrNull(Frame& frame, int world_id, dom::Node* node);
// The node `value` stands for: a node wrapper's node, or the document node for a context's `document` object.
dom::Node* NodeOfValue(v8::Local<v8::Context> context, v8::Local<v8::Value> value);
dom::Node* ThisNode(const v8::FunctionCallbackInfo<v8::Value>& info);

// Marks `document` as the `document` object of its context's global, for WrapperOrNull and NodeOfValue.
void SetDocumentObject(v8::Local<v8::Context> context, v8::Local<v8::Object> document);

}  // namespace web
