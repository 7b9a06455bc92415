/*
 * Gives scripts a function that turns a file object into its local path, registered on the exports
 * object when the module is initialized.
 */
#include "src/renderer/api/web_utils_module.h"

#include "engine/renderer/web/file_object.h"
#include "src/binding/error_raiser.h"
#include "src/binding/module_exports.h"

namespace api {

v8::Local<v8::String> FilePathOfFileObject(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  v8::Local<v8::String> path = web::FilePathOf(value);
  if (!path.IsEmpty()) return path;
  binding::ErrorRaiser(isolate).ThrowTypeError(kNotAFileObjectMessage);
  // The TypeError is already pending here; this value only satisfies the return type.
  return v8::String::Empty(isolate);
}

void InitializeWebUtilsModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> /*module*/,
                              v8::Local<v8::Context> context, void* /*priv*/) {
  binding::ModuleExports(exports, context).SetMethod(kFilePathOfFileExport, &FilePathOfFileObject);
}

}  // namespace api
