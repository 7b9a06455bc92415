#pragma once

// URLs cross as their text. Any script string converts (a text that does not parse gives an invalid URL, which
// the caller tests); other values fail. Towards script a URL is its canonical spec (empty when invalid).

#include <v8.h>

#include "engine/net/url.h"
#include "src/binding/converter.h"

namespace binding {

template <>
struct Converter<net::Url> {
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, const net::Url& url);
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, net::Url* out);
};

}  // namespace binding
