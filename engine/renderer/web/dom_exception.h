#pragma once

// The `DOMException` class of a context's global, and the exceptions the renderer's members throw with it.
//
//   InstallDomException(context);                       // with the context's other globals
//   ThrowDomException(isolate, "SyntaxError", "'p..' is not a valid selector.");
//
// An exception is an instance of the class the page sees (instanceof holds, name, message and the legacy code
// read as browsers have them), made in the calling context.

#include <v8.h>

#include <string_view>

namespace web {

void InstallDomException(v8::Local<v8::Context> context);
// Throws in the isolate's current context; a plain Error with the message where the context has no class.
void ThrowDomException(v8::Isolate* isolate, std::string_view name, std::string_view message);

}  // namespace web
