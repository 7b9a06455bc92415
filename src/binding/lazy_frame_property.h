#pragma once

// A frame named in a script value before anyone asks for its script object: the frame identifier (an object
// of the isolate's own template with two internal fields, the frame's process id and routing id) and a
// property that turns it into the frame's script object on first read.
//
//   binding::SetLazyFrameProperty(menu, "frame", {process_id, routing_id}, v8::DontEnum);
//   // menu.frame, read for the first time: the frame's object, or null once the frame is gone
//
// Which frames are alive and what their objects are is the pages' to say (SetFrameObjectResolver); until a
// resolver is installed, every frame reads as gone. Main thread of the isolate only.

#include <v8.h>

#include <cstdint>

#include "src/binding/dictionary.h"

namespace binding {

struct FrameRoutingId {
  int32_t process_id = 0;
  int32_t routing_id = 0;

  friend bool operator==(const FrameRoutingId&, const FrameRoutingId&) = default;
};

// The frame's script object, or null when the frame is gone.
using FrameObjectResolver = v8::Local<v8::Value> (*)(v8::Isolate* isolate, FrameRoutingId frame);

// Replaces the resolver; null removes it.
void SetFrameObjectResolver(FrameObjectResolver resolver);

// A new frame identifier; empty when it cannot be made (the isolate is going away).
v8::MaybeLocal<v8::Object> CreateFrameIdentifier(v8::Isolate* isolate, FrameRoutingId frame);
// True for an object with exactly two internal fields that both hold numbers (truncated to 32 bits);
// properties of the same names do not count.
bool ReadFrameIdentifier(v8::Isolate* isolate, v8::Local<v8::Value> value, FrameRoutingId* out);

// Defines `name` on the dictionary's object as a value computed on its first read, from a frame identifier
// of `frame`. A failure to define it stops the process, unless the isolate is being terminated.
void SetLazyFrameProperty(Dictionary& dictionary, const char* name, FrameRoutingId frame,
                          v8::PropertyAttribute attributes);

}  // namespace binding
