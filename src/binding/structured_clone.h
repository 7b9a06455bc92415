#pragma once

// Script values as bytes, for everything that leaves the isolate: IPC arguments and replies, messages posted
// to ports, data the application object saves. The bytes are the script engine's value-serializer stream in a
// small envelope, and native images travel inside it as their bitmaps:
//
//   offset 0   0xFF, then the envelope version as a base-128 varint (written: 19, one byte 0x13)
//   version >= 21 only: 0xFE and 12 bytes that are skipped
//   then       the engine's own header and the value
//
// A native image is a host object: 0x69, a varint count of representations, and for each its scale (a double)
// and its bitmap (a varint length and the bytes of gfx::SerializeBitmap). A scale of 0 is written as
// kDefaultImageScale.
//
//   ipc::CloneableMessage message;
//   if (!binding::SerializeValue(isolate, value, &message)) return;   // the Error is pending
//   v8::Local<v8::Value> copy = binding::DeserializeValue(isolate, message);  // null when unreadable
//
// Bytes from another process are not trusted: reading never throws into the caller and never leaves an
// exception pending, and counts and bitmap sizes are checked against the bytes and the limits before anything
// is allocated.

#include <v8.h>

#include <cstdint>
#include <span>
#include <vector>

#include "engine/ipc/cloneable_message.h"
#include "engine/ui/gfx/bitmap.h"

namespace binding {

// The Error a value that cannot be cloned raises.
extern const char kUncloneableValueMessage[];
// The Error a value whose objects nest deeper than kMaxCloneDepth raises, in every process and thread alike.
extern const char kCloneTooDeepMessage[];
// The scale of an image representation that was given none.
inline constexpr float kDefaultImageScale = 1.0f;
// More representations than this make an image unreadable.
inline constexpr uint32_t kMaxImageRepresentations = 64;

struct ImageRepresentation {
  gfx::Bitmap bitmap;
  float scale = kDefaultImageScale;
};

// What the serializer needs of native images, filled by the native image module.
class NativeImageSeam {
 public:
  virtual ~NativeImageSeam() = default;
  // The image's representations in the image's order; false when `object` is not a native image.
  virtual bool GetRepresentations(v8::Isolate* isolate, v8::Local<v8::Object> object,
                                  std::vector<ImageRepresentation>* representations) = 0;
  // A new native image object holding `representations`; empty on failure.
  virtual v8::MaybeLocal<v8::Object> MakeImage(v8::Isolate* isolate,
                                               std::vector<ImageRepresentation> representations) = 0;
};

// Not owned; null removes it. Without a seam no host object clones and an image reads as null.
void SetNativeImageSeam(NativeImageSeam* seam);

// True when the value went into `message`. False, with the kUncloneableValueMessage Error (or
// kCloneTooDeepMessage) thrown into the isolate and `message` untouched, when it cannot be cloned.
// `enclosing_levels` are the levels a road wraps around the script's own values (the array of a call's
// arguments, the record of an answer): the depth limit counts from inside them.
bool SerializeValue(v8::Isolate* isolate, v8::Local<v8::Value> value, ipc::CloneableMessage* message,
                    int enclosing_levels = 0);

// The value in the isolate's current context, or null when the bytes do not read.
v8::Local<v8::Value> DeserializeValue(v8::Isolate* isolate, const ipc::CloneableMessage& message);
v8::Local<v8::Value> DeserializeValue(v8::Isolate* isolate, std::span<const uint8_t> bytes);

}  // namespace binding
