/*
 * Builds the list of application names from the archive-only fuse and stores it, with the fuse
 * itself, on the context's global object. Every V8 step is checked, so a failed write ends the
 * process instead of leaving the bootstrap scripts a partial set-up.
 */
#include "src/runtime/application_search_list.h"

#include <string>
#include <string_view>
#include <vector>

#include "engine/base/logging.h"

namespace runtime {

namespace {

constexpr char kApplicationArchive[] = "app.pelk";
constexpr char kApplicationFolder[] = "app";
constexpr char kDefaultApplicationArchive[] = "default_app.pelk";
constexpr char kSearchPathsKey[] = "appSearchPaths";
constexpr char kArchiveOnlyFuseKey[] = "archiveOnlyApplicationFuse";

v8::Local<v8::String> ToScriptString(v8::Isolate* isolate, std::string_view text) {
  // The length is passed because a string_view need not end in a null character.
  return v8::String::NewFromUtf8(isolate, text.data(), v8::NewStringType::kNormal, static_cast<int>(text.size()))
      .ToLocalChecked();
}

std::vector<std::string> ApplicationSearchList(bool archive_only_application) {
  if (archive_only_application) return {kApplicationArchive};
  return {kApplicationArchive, kApplicationFolder, kDefaultApplicationArchive};
}

}  // namespace

void SetApplicationSearchList(v8::Local<v8::Context> context, const ScriptRuntimeFuses& fuses) {
  v8::Isolate* isolate = context->GetIsolate();
  std::vector<std::string> names = ApplicationSearchList(fuses.archive_only_application);
  v8::Local<v8::Array> list = v8::Array::New(isolate, static_cast<int>(names.size()));
  for (size_t i = 0; i < names.size(); ++i) {
    // Array order is search order: with the fuse off, index 0 is "app.pelk", 1 is "app" and 2 is
    // "default_app.pelk"; with it on, only index 0 exists.
    CHECK(list->Set(context, static_cast<uint32_t>(i), ToScriptString(isolate, names[i])).FromMaybe(false));
  }
  v8::Local<v8::Object> global = context->Global();
  // ForApi looks the key up by its text in the isolate, so other code can reach the same property
  // by name; a key from Private::New would be unique to this call.
  CHECK(global->SetPrivate(context, v8::Private::ForApi(isolate, ToScriptString(isolate, kSearchPathsKey)), list)
            .FromMaybe(false));
  CHECK(global
            ->SetPrivate(context, v8::Private::ForApi(isolate, ToScriptString(isolate, kArchiveOnlyFuseKey)),
                         v8::Boolean::New(isolate, fuses.archive_only_application))
            .FromMaybe(false));
}

}  // namespace runtime
