#include "src/common/api/shell_module.h"

#include <string>
#include <utility>

#include "engine/base/files/file_path.h"
#include "engine/base/files/trash.h"
#include "engine/base/functional/bind.h"
#include "engine/net/url.h"
#include "engine/win/desktop_shell.h"
#include "src/binding/call_arguments.h"
#include "src/binding/dictionary.h"
#include "src/binding/file_path_converter.h"
#include "src/binding/module_exports.h"
#include "src/binding/promise.h"
#include "src/binding/url_converter.h"
#include "src/runtime/blocking_path_operation.h"

namespace api {
namespace {

void ShowItemInFolder(base::FilePath path) { win::ShellShowItemInFolder(path); }

v8::Local<v8::Promise> OpenPath(v8::Isolate* isolate, base::FilePath path) {
  binding::Promise<std::string> promise(isolate);
  v8::Local<v8::Promise> handle = promise.GetHandle();
  promise.Resolve(win::ShellOpenPath(path));
  return handle;
}

v8::Local<v8::Promise> OpenExternal(binding::CallArguments* args, net::Url url) {
  bool activate = true;
  base::FilePath working_directory;
  bool log_usage = false;
  binding::Dictionary options;
  if (args->GetNext(&options)) {
    options.Get("activate", &activate);
    options.Get("workingDirectory", &working_directory);
    options.Get("logUsage", &log_usage);
  }
  binding::Promise<void> promise(args->isolate());
  v8::Local<v8::Promise> handle = promise.GetHandle();
  const std::string error = win::ShellOpenUrl(url.spec(), activate, working_directory, log_usage);
  if (error.empty()) {
    promise.Resolve();
  } else {
    promise.RejectWithErrorMessage(error);
  }
  return handle;
}

void SettleTrash(binding::Promise<void> promise, bool success, std::string error) {
  if (success) {
    promise.Resolve();
  } else {
    promise.RejectWithErrorMessage(error);
  }
}

v8::Local<v8::Promise> TrashItem(v8::Isolate* isolate, base::FilePath path) {
  binding::Promise<void> promise(isolate);
  v8::Local<v8::Promise> handle = promise.GetHandle();
  runtime::RunPathOperationAsync(path, &base::MoveToTrash, base::BindOnce(&SettleTrash, std::move(promise)));
  return handle;
}

void Beep() { win::MessageBeep(); }

}  // namespace

void InitializeShellModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> /*module*/,
                           v8::Local<v8::Context> context, void* /*priv*/) {
  binding::ModuleExports(exports, context)
      .SetMethod("showItemInFolder", &ShowItemInFolder)
      .SetMethod("openPath", &OpenPath)
      .SetMethod("openExternal", &OpenExternal)
      .SetMethod("trashItem", &TrashItem)
      .SetMethod("beep", &Beep);
}

}  // namespace api
