#pragma once

// Header collections as plain objects.
//
// Response headers: one key per distinct name, in lower case, holding the list of that header's values in line
// order ({ "set-cookie": ["a=1", "b=2"] }); no collection gives {}. Read back, an array value gives one line
// per element and any other value one line, each converted with String(); a name or value that HTTP's grammar
// refuses (a name that is not a token, a value holding CR, LF or NUL) fails the whole conversion.
//
// Request headers: one string per header, names as given, in the collection's order. Read back, entries whose
// value is not a string, or whose name or value HTTP refuses, are skipped.

#include <v8.h>

#include <string_view>

#include "engine/base/memory/ref_counted.h"
#include "engine/net/http_request_headers.h"
#include "engine/net/http_response_headers.h"
#include "src/binding/converter.h"

namespace binding {

// The network service's tests of RFC 9110's field grammar (net::HttpUtil): a name is a token, a value holds
// visible characters with spaces and tabs only between them.
bool IsValidHeaderName(std::string_view name);
bool IsValidHeaderValue(std::string_view value);

template <>
struct Converter<scoped_refptr<net::HttpResponseHeaders>> {
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, const scoped_refptr<net::HttpResponseHeaders>& headers);
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value,
                         scoped_refptr<net::HttpResponseHeaders>* out);
};

template <>
struct Converter<net::HttpRequestHeaders> {
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, const net::HttpRequestHeaders& headers);
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, net::HttpRequestHeaders* out);
};

}  // namespace binding
