#pragma once

// The private keys under which the bridge keeps what its proxies need. Private keys are per isolate and found
// by name, so each is the same key in every world of the isolate.

#include <v8.h>

namespace context_bridge {

// On every proxy: the function it stands for.
inline constexpr char kProxiedFunctionKey[] = "kestrane:context_bridge:proxied:fn";
// On a proxy's data object: the function it stands for, the receiver to call it with, and whether accessors
// are passed as accessors.
inline constexpr char kWrappedFunctionKey[] = "kestrane:context_bridge:wrapped";
inline constexpr char kWrappedReceiverKey[] = "kestrane:context_bridge:wrapped:receiver";
inline constexpr char kDynamicPropertiesKey[] = "kestrane:context_bridge:proxy:dynamic_properties";
// On a port object whose port went on in another world: the port object it became there.
inline constexpr char kMovedPortKey[] = "kestrane:context_bridge:moved_port";
// On a world's global object: the function that makes records of that world in one step.
inline constexpr char kRecordBuilderKey[] = "kestrane:context_bridge:record_builder";

inline v8::Local<v8::Private> HiddenKey(v8::Isolate* isolate, const char* name) {
  return v8::Private::ForApi(isolate, v8::String::NewFromUtf8(isolate, name).ToLocalChecked());
}

}  // namespace context_bridge
