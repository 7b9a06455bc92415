#pragma once

// Which frame a script value belongs to: the frame whose script contexts made the object's creation context.
//
//   web::Frame* frame = renderer::FrameOfObject(info.This());   // null when it has none
//
// A context that was released (its frame's document went, or the frame was destroyed) belongs to no frame any
// more, and neither does a context that no frame made.

#include <v8.h>

namespace web {
class Frame;
}

namespace renderer {

web::Frame* FrameOfObject(v8::Local<v8::Object> object);
// The frame of `context`; null as above.
web::Frame* FrameOfContext(v8::Local<v8::Context> context);

}  // namespace renderer
