#pragma once

// Texts to and from script values, for the renderer's own members and reports.

#include <v8.h>

#include <string>
#include <string_view>

namespace web {

// The value as a string, in UTF-8 ("" when it cannot be made one).
std::string Utf8Of(v8::Isolate* isolate, v8::Local<v8::Value> value);
v8::Local<v8::String> ScriptText(v8::Isolate* isolate, std::string_view text);
// The isolate's private symbol of that name: what the renderer keeps on script objects, out of scripts' reach.
v8::Local<v8::Private> PrivateKey(v8::Isolate* isolate, std::string_view name);
// The JSON text of a script's value; "" for a value JSON has no text for (undefined, a function, a symbol, a
// cycle). Never throws into the caller.
std::string JsonTextOf(v8::Local<v8::Context> context, v8::Local<v8::Value> value);

}  // namespace web
