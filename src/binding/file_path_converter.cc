/*
 * Converts file paths to and from script by way of the std::string converter.
 */
#include "src/binding/file_path_converter.h"

#include <string>

namespace binding {

v8::Local<v8::Value> Converter<base::FilePath>::ToScript(v8::Isolate* isolate, const base::FilePath& path) {
  return Converter<std::string>::ToScript(isolate, path.AsUTF8Unsafe());
}

bool Converter<base::FilePath>::FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, base::FilePath* out) {
  // IsNull may not be called on an empty handle, so that is tested first; an empty one goes on to
  // the string converter.
  if (!value.IsEmpty() && value->IsNull()) return true;
  std::string text;
  if (!Converter<std::string>::FromScript(isolate, value, &text)) return false;
  *out = base::FilePath::FromUTF8Unsafe(text);
  return true;
}

}  // namespace binding
