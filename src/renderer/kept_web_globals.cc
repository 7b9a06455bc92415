/*
 * Copies six web globals of a context to prefixed names on the same global object, so that "fetch"
 * can also be read as "blinkfetch".
 */
#include "src/renderer/kept_web_globals.h"

#include <string>

#include "engine/base/logging.h"

namespace renderer {
namespace {

constexpr const char* kKeptGlobals[] = {"fetch", "Response", "FormData", "Request", "Headers", "EventSource"};
constexpr char kKeptGlobalPrefix[] = "blink";

v8::Local<v8::String> Text(v8::Isolate* isolate, const std::string& text) {
  return v8::String::NewFromUtf8(isolate, text.data(), v8::NewStringType::kNormal, static_cast<int>(text.size()))
      .ToLocalChecked();
}

}  // namespace

void KeepWebGlobals(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Object> global = context->Global();
  for (const char* name : kKeptGlobals) {
    // A new TryCatch for each name swallows what a throwing getter raises, so the loop goes on; a
    // failed write, by contrast, ends the process.
    v8::TryCatch try_catch(isolate);
    v8::Local<v8::Value> value;
    if (!global->Get(context, Text(isolate, name)).ToLocal(&value)) continue;
    CHECK(global->Set(context, Text(isolate, std::string(kKeptGlobalPrefix) + name), value).FromMaybe(false));
  }
}

}  // namespace renderer
