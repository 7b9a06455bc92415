/*
 * Adds read-only accessors for user agent, languages, on-line state, platform and processor count
 * to the `navigator` object of a script context. Nothing is stored: each getter works out its
 * answer when a script reads the member. The user agent and the languages come from the frame
 * client, reached through the calling context, and have fallbacks for a context without one.
 * InstallWindowNavigator ties the getters to the object and can run before or after other code
 * that creates `navigator`.
 */
#include "engine/renderer/web/window_navigator.h"

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/strings/string_util.h"
#include "engine/renderer/web/frame.h"
#include "engine/renderer/web/frame_client.h"
#include "engine/renderer/web/frame_script_contexts.h"
#include "engine/renderer/web/script_text.h"

namespace web {
namespace {

// What a page hears when the client gives no languages.
constexpr char kDefaultLanguage[] = "en-US";

// Null when the calling context has no FrameScriptContexts, no frame or no client; callers must
// test for it.
FrameClient* ClientOf(const v8::FunctionCallbackInfo<v8::Value>& info) {
  FrameScriptContexts* contexts = FrameScriptContexts::FromContext(info.GetIsolate()->GetCurrentContext());
  Frame* frame = contexts ? contexts->frame() : nullptr;
  return frame ? frame->client() : nullptr;
}

// Splits the client's comma-separated list, trimming each piece and dropping blank ones, in the
// given order: "de-CH, ,fr" gives "de-CH" and "fr". The result is never empty, which Language
// relies on when it takes front().
std::vector<std::string> Languages(const v8::FunctionCallbackInfo<v8::Value>& info) {
  std::vector<std::string> languages;
  FrameClient* client = ClientOf(info);
  const std::string accepted = client ? client->AcceptLanguages() : std::string();
  size_t start = 0;
  // With "a,b" (size 3), start goes 0, 2, 4 and the loop ends. The `<=` admits one pass at start
  // == size, for an empty text or a trailing comma; its piece is blank and is dropped.
  while (start <= accepted.size()) {
    size_t end = accepted.find(',', start);
    if (end == std::string::npos) end = accepted.size();
    std::string language(
        base::TrimWhitespaceASCII(std::string_view(accepted).substr(start, end - start), base::TRIM_ALL));
    if (!language.empty()) languages.push_back(std::move(language));
    start = end + 1;
  }
  if (languages.empty()) languages.push_back(kDefaultLanguage);
  return languages;
}

void UserAgent(const v8::FunctionCallbackInfo<v8::Value>& info) {
  FrameClient* client = ClientOf(info);
  info.GetReturnValue().Set(ScriptText(info.GetIsolate(), client ? client->UserAgent() : std::string()));
}

void Language(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(ScriptText(info.GetIsolate(), Languages(info).front()));
}

void LanguageList(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  std::vector<v8::Local<v8::Value>> items;
  for (const std::string& language : Languages(info)) items.push_back(ScriptText(isolate, language));
  v8::Local<v8::Array> list = v8::Array::New(isolate, items.data(), items.size());
  // Frozen after the items are in, so a script can read the list but not change it.
  list->SetIntegrityLevel(isolate->GetCurrentContext(), v8::IntegrityLevel::kFrozen).Check();
  info.GetReturnValue().Set(list);
}

// The page is on line while it runs: the network service serves its loads.
void OnLine(const v8::FunctionCallbackInfo<v8::Value>& info) { info.GetReturnValue().Set(true); }

// The machine the renderer runs on, as its build and its processors say.
void Platform(const v8::FunctionCallbackInfo<v8::Value>& info) {
#if defined(__x86_64__)
  constexpr char kPlatform[] = "Linux x86_64";
#elif defined(__aarch64__)
  constexpr char kPlatform[] = "Linux aarch64";
#else
  constexpr char kPlatform[] = "Linux";
#endif
  info.GetReturnValue().Set(ScriptText(info.GetIsolate(), kPlatform));
}

void HardwareConcurrency(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The standard library may return 0 when it can't tell the count; a page then hears 1.
  info.GetReturnValue().Set(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace

void InstallWindowNavigator(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  // The navigator of the window's exclusive-access members gets these too.
  v8::Local<v8::Value> existing;
  v8::Local<v8::Object> navigator;
  // An existing navigator object is extended, so members others put on it survive; a missing or
  // non-object value is replaced by a new object.
  if (context->Global()->Get(context, ScriptText(isolate, "navigator")).ToLocal(&existing) && existing->IsObject()) {
    navigator = existing.As<v8::Object>();
  } else {
    navigator = v8::Object::New(isolate);
    context->Global()->Set(context, ScriptText(isolate, "navigator"), navigator).Check();
  }
  const struct {
    const char* name;
    v8::FunctionCallback getter;
  } members[] = {{"userAgent", &UserAgent}, {"language", &Language}, {"languages", &LanguageList},
                 {"onLine", &OnLine},       {"platform", &Platform}, {"hardwareConcurrency", &HardwareConcurrency}};
  for (const auto& member : members) {
    // Without a setter, an assignment from script leaves the member as it is.
    navigator->SetAccessorProperty(ScriptText(isolate, member.name),
                                   v8::Function::New(context, member.getter).ToLocalChecked());
  }
}

}  // namespace web
