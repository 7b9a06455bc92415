#include "src/archive/api/archive_module.h"

#include <string_view>

#include "engine/base/files/file_path.h"
#include "src/archive/api/archive_object.h"
#include "src/archive/archive_path.h"
#include "src/binding/dictionary.h"
#include "src/binding/file_path_converter.h"
#include "src/binding/module_exports.h"

namespace api {

namespace {

// splitPath(path): {isPelk: false}, {isPelk: true, pelkPath, filePath}, or false for a value that is no path.
void SplitPath(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  base::FilePath path;
  v8::Local<v8::Value> argument = info.Length() > 0 ? info[0] : v8::Undefined(isolate).As<v8::Value>();
  if (!binding::Converter<base::FilePath>::FromScript(isolate, argument, &path)) {
    info.GetReturnValue().Set(false);
    return;
  }
  base::FilePath archive_path;
  base::FilePath inner_path;
  const bool split = archive::SplitArchivePath(path, &archive_path, &inner_path, /*allow_archive_itself=*/true);
  binding::Dictionary result = binding::Dictionary::CreateEmpty(isolate);
  // Setting a property of a new plain object only fails while the engine terminates.
  (void)(result.Set(kIsArchiveKey, split) &&
         (!split || (result.Set(kArchivePathKey, archive_path) && result.Set(kInnerPathKey, inner_path))));
  info.GetReturnValue().Set(result.GetHandle());
}

}  // namespace

void InitializeArchiveModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> /*module*/,
                             v8::Local<v8::Context> context, void* /*priv*/) {
  binding::ModuleExports(exports, context)
      .SetFunction(kArchiveClassName, ArchiveObject::CreateClassTemplate(context->GetIsolate()))
      .SetFunction(kSplitFunctionName, &SplitPath);
}

}  // namespace api
