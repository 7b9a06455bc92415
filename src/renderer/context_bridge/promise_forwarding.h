#pragma once

// A promise of one world stood for by a promise of another: when the source promise settles, its value (or
// reason) is passed into the destination world and settles the destination promise the same way.
//
//   v8::Local<v8::Promise> waiting;
//   if (!context_bridge::ForwardPromise(source_context, destination_context, promise).ToLocal(&waiting)) return;
//
// Both settlement handlers share one state holding the destination promise; it is released when both handlers
// are gone (after the settlement, or when the source promise is collected). A settlement whose value cannot
// pass rejects the destination promise with an Error; one that comes after the destination world was released
// does nothing. The isolate needs the helper library's per-isolate data.

#include <v8.h>

namespace context_bridge {

// The destination promise; empty with an exception pending when the handlers could not be attached.
v8::MaybeLocal<v8::Promise> ForwardPromise(v8::Local<v8::Context> source_context,
                                           v8::Local<v8::Context> destination_context, v8::Local<v8::Promise> source);

}  // namespace context_bridge
