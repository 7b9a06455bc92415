// The session module: the session class and the two lookups, by partition and by data folder, which answer
// only once the application is ready.

#include <string>

#include "src/binding/call_arguments.h"
#include "src/binding/current_environment.h"
#include "src/binding/file_path_converter.h"
#include "src/binding/module_exports.h"
#include "src/binding/value_converter.h"
#include "src/browser/app/browser_application.h"
#include "src/browser/browser_process_object.h"
#include "src/browser/session/api/session.h"
#include "src/runtime/process_warning.h"

namespace api {
namespace {

constexpr char kNotReadyError[] = "A session can only be obtained once the application is ready";
constexpr char kEmptyFolderMessage[] = "sessionForPath was given an empty path; it answers null";
constexpr char kRelativeFolderMessage[] = "sessionForPath needs an absolute path; it answers null";
constexpr char kFolderWarningType[] = "SessionFolderWarning";

// Throws as well as answering false, so a caller has only to return. The null it then returns is
// not seen by the script, which gets the exception. A missing application object counts as not
// ready.
bool CheckReady(binding::CallArguments* args) {
  browser::BrowserApplication* application = browser::BrowserApplication::Get();
  if (application && application->IsReady()) return true;
  args->ThrowErrorMessage(kNotReadyError);
  return false;
}

// The further argument when it is an object; anything else is no options.
base::Value::Dict TakeOptions(binding::CallArguments* args) {
  base::Value::Dict options;
  v8::Local<v8::Value> value;
  // The conversion's result is ignored on purpose, as options are optional and a bad value must
  // not fail the lookup.
  if (args->GetNext(&value)) binding::Converter<base::Value::Dict>::FromScript(args->isolate(), value, &options);
  return options;
}

// Readiness is checked before the profile list is touched or the options are read, so an early
// call has no effect but the exception.
v8::Local<v8::Value> SessionForPartition(binding::CallArguments* args, std::string partition) {
  if (!CheckReady(args)) return v8::Null(args->isolate());
  auto [object, session] = Session::FromPartition(
      args->isolate(), browser::BrowserProcessObject::Get()->session_contexts(), partition, TakeOptions(args));
  if (object.IsEmpty()) return v8::Null(args->isolate());
  return object;
}

v8::Local<v8::Value> SessionForPath(binding::CallArguments* args, base::FilePath path) {
  v8::Isolate* isolate = args->isolate();
  if (!CheckReady(args)) return v8::Null(isolate);
  // An empty path is not absolute either, so both cases end here and differ only in the warning's
  // text; "data/profile" gets the relative one. Without a current environment the answer is still
  // null, with no warning.
  if (!path.IsAbsolute()) {
    // A null answer with a warning: a rejected promise that nobody holds would end the application.
    if (node::Environment* environment = binding::CurrentEnvironment(isolate)) {
      runtime::EmitProcessWarning(environment, path.empty() ? kEmptyFolderMessage : kRelativeFolderMessage,
                                  kFolderWarningType);
    }
    return v8::Null(isolate);
  }
  auto [object, session] = Session::FromDataFolder(isolate, browser::BrowserProcessObject::Get()->session_contexts(),
                                                   path, TakeOptions(args));
  // An empty object means no session was obtained; the script sees null, as it does for a path
  // that is not absolute.
  if (object.IsEmpty()) return v8::Null(isolate);
  return object;
}

}  // namespace

// Readiness is checked in the two lookups and not here, so the module can be loaded, and its class
// reached, before the application is ready.
void InitializeSessionModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> /*module*/,
                             v8::Local<v8::Context> context, void* /*priv*/) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  binding::ModuleExports(exports, context)
      .SetFunction(Session::kTypeName, Session::GetClassTemplate(isolate))
      .SetMethod("sessionForPartition", &SessionForPartition)
      .SetMethod("sessionForPath", &SessionForPath);
}

}  // namespace api
