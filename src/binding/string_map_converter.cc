/*
 * Copies a string map into a fresh script object and back, one property at a time. Reading fills a
 * local map that replaces the caller's only after the last entry has converted, so a failure
 * leaves the caller's map as it was.
 */
#include "src/binding/string_map_converter.h"

#include "src/binding/dictionary.h"

namespace binding {

v8::Local<v8::Value> Converter<StringMap>::ToScript(v8::Isolate* isolate, const StringMap& map) {
  Dictionary object = Dictionary::CreateEmpty(isolate);
  for (const auto& [name, value] : map) {
    // After a refused property the object is still returned, with the entries set so far.
    if (!object.Set(name, value)) break;
  }
  return object.GetHandle();
}

bool Converter<StringMap>::FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, StringMap* out) {
  if (!value->IsObject()) return false;
  v8::Local<v8::Object> object = value.As<v8::Object>();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> names;
  // Index keys as strings too, so that {0: 'a'} is the map {"0": "a"}.
  if (!object
           ->GetOwnPropertyNames(context, static_cast<v8::PropertyFilter>(v8::ONLY_ENUMERABLE | v8::SKIP_SYMBOLS),
                                 v8::KeyConversionMode::kConvertToString)
           .ToLocal(&names)) {
    return false;
  }
  StringMap map;
  for (uint32_t i = 0; i < names->Length(); ++i) {
    v8::Local<v8::Value> name;
    v8::Local<v8::Value> entry;
    std::string name_text;
    std::string entry_text;
    // Get may run a getter, and so script; the names were listed before the loop, so properties
    // added meanwhile are not seen.
    if (!names->Get(context, i).ToLocal(&name) || !name->IsString() ||
        !Converter<std::string>::FromScript(isolate, name, &name_text) || !object->Get(context, name).ToLocal(&entry) ||
        !Converter<std::string>::FromScript(isolate, entry, &entry_text)) {
      return false;
    }
    map[name_text] = entry_text;
  }
  *out = std::move(map);
  return true;
}

}  // namespace binding
