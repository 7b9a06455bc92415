/*
 * Reads the value as a string and passes the text to the CSS colour parser; `out` changes only
 * once that read succeeds.
 */
#include "src/binding/color_converter.h"

#include <string>

#include "src/binding/util/color_util.h"

namespace binding {

// static
bool Converter<gfx::Color>::FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, gfx::Color* out) {
  std::string text;
  if (!Converter<std::string>::FromScript(isolate, value, &text)) return false;
  out->argb = util::ParseCssColor(text);
  return true;
}

}  // namespace binding
