/*
 * Adapts the engine's script value converter to the Converter interface. Every call works in the
 * isolate's current context, so one must be entered beforehand. Towards script the engine's result
 * is passed on as it is; from script `out` is replaced only after success.
 */
#include "src/binding/value_converter.h"

#include <optional>
#include <utility>

#include "engine/content/common/script_value_converter.h"

namespace binding {

v8::Local<v8::Value> Converter<base::Value>::ToScript(v8::Isolate* isolate, const base::Value& value) {
  return content::ScriptValueConverter().ToScript(value, isolate->GetCurrentContext());
}

bool Converter<base::Value>::FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, base::Value* out) {
  std::optional<base::Value> converted =
      content::ScriptValueConverter().FromScript(value, isolate->GetCurrentContext());
  if (!converted) return false;
  *out = std::move(*converted);
  return true;
}

v8::Local<v8::Value> Converter<base::Value::Dict>::ToScript(v8::Isolate* isolate, const base::Value::Dict& dict) {
  return content::ScriptValueConverter().ToScript(dict, isolate->GetCurrentContext());
}

bool Converter<base::Value::Dict>::FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                              base::Value::Dict* out) {
  std::optional<base::Value> converted =
      content::ScriptValueConverter().FromScript(value, isolate->GetCurrentContext());
  // The kind is known only after the full conversion, and it must be tested before GetDict, which
  // requires a dictionary. On false, `out` keeps its old content.
  if (!converted || !converted->is_dict()) return false;
  *out = std::move(converted->GetDict());
  return true;
}

}  // namespace binding
