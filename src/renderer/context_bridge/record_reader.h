#pragma once

// Copies a plain object whose properties turn out to be primitives in one step instead of one engine call per
// key: a script function of a realm of the bridge's own (which no world's script can reach or change) takes the
// object's keys and reads each value exactly as the property-by-property copy does, in the same order, with the
// same own-property check and the same skipping of a read that throws; a function of the destination world
// then makes the copy from them with one object literal, its properties defined, never assigned.
//
//   RecordRead read;
//   switch (ReadRecord(source_context, destination_context, object, cache, &read)) {
//     case RecordReadResult::kCopied: return read.copy;        // every property passed
//     case RecordReadResult::kHandedOver: ...                   // read.copy holds the keys before read.next_key,
//                                                               // whose value (an object) is read.next_value
//     case RecordReadResult::kNotRead: ...                      // nothing was read: copy it key by key
//     case RecordReadResult::kFailed: return {};                // a failure is pending
//   }
//
// An object with any own symbol key, more keys than a literal is made with, an interceptor or internal fields
// is never read here. Reading stops at the first value that is an object or a function, which the caller
// passes on (it may lead back to this object, so the copy must be known before it).

#include <v8.h>

#include <cstdint>

#include "src/renderer/context_bridge/copy_value_across_worlds.h"

namespace context_bridge {

enum class RecordReadResult { kNotRead, kCopied, kHandedOver, kFailed };

struct RecordRead {
  v8::Local<v8::Object> copy;
  // Only when handed over: the object's own enumerable keys (strings), the index of the key read last and its
  // value.
  v8::Local<v8::Array> keys;
  uint32_t next_key = 0;
  v8::Local<v8::Value> next_value;
};

// Whether `source` may be read by ReadRecord at all (checked before anything of it is read).
bool CanReadAsRecord(v8::Local<v8::Object> source);

// Runs inside the caller's `catcher`. On kFailed the failure is pending, thrown in `error_context` (or the
// catcher cannot continue: the script is being terminated).
RecordReadResult ReadRecord(v8::Local<v8::Context> source_context, v8::Local<v8::Context> destination_context,
                            v8::Local<v8::Context> error_context, v8::Local<v8::Object> source,
                            ContextBridgeObjectCache* cache, v8::TryCatch& catcher, RecordRead* read);

}  // namespace context_bridge
