/*
 * Carries URLs as strings both ways through the string converter; when that fails, `out` is
 * untouched, while text that does not parse still counts as success.
 */
#include "src/binding/url_converter.h"

#include <string>

namespace binding {

v8::Local<v8::Value> Converter<net::Url>::ToScript(v8::Isolate* isolate, const net::Url& url) {
  return Converter<std::string>::ToScript(isolate, url.spec());
}

bool Converter<net::Url>::FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, net::Url* out) {
  std::string text;
  if (!Converter<std::string>::FromScript(isolate, value, &text)) return false;
  *out = net::Url(text);
  return true;
}

}  // namespace binding
