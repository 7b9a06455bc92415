/*
 * Gives script the desktop shell's operations by converting call arguments, calling the win
 * helpers and turning their outcome into script values. Opening a path or URL makes the shell call
 * inline and returns a promise that is already settled, while trashing hands its promise to a path
 * operation that settles it through SettleTrash. The two shortcut functions use no promise: they
 * return their answer directly and throw into script on missing options or an unreadable link.
 * InitializeShellModule binds the functions to their script names.
 */
#include "src/common/api/shell_module.h"

#include <string>
#include <utility>

#include "engine/base/files/file_path.h"
#include "engine/base/files/trash.h"
#include "engine/base/functional/bind.h"
#include "engine/base/strings/utf_string_conversions.h"
#include "engine/base/task/scoped_blocking_call.h"
#include "engine/net/url.h"
#include "engine/win/desktop_shell.h"
#include "engine/win/shell_link.h"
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

// Resolves whatever the outcome: the shell's text is the promise's value, so a caller has to look
// at the string to notice a failure.
v8::Local<v8::Promise> OpenPath(v8::Isolate* isolate, base::FilePath path) {
  binding::Promise<std::string> promise(isolate);
  v8::Local<v8::Promise> handle = promise.GetHandle();
  promise.Resolve(win::ShellOpenPath(path));
  return handle;
}

v8::Local<v8::Promise> OpenExternal(binding::CallArguments* args, net::Url url) {
  // These defaults stand when script passes no options object.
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
  // Unlike in OpenPath, a non-empty text rejects the promise here.
  if (error.empty()) {
    promise.Resolve();
  } else {
    promise.RejectWithErrorMessage(error);
  }
  return handle;
}

// TrashItem binds the promise as the first argument, so the path operation supplies only the
// outcome; the error text is used only on failure.
void SettleTrash(binding::Promise<void> promise, bool success, std::string error) {
  if (success) {
    promise.Resolve();
  } else {
    promise.RejectWithErrorMessage(error);
  }
}

v8::Local<v8::Promise> TrashItem(v8::Isolate* isolate, base::FilePath path) {
  binding::Promise<void> promise(isolate);
  // The handle has to be taken before the promise is moved into the callback below.
  v8::Local<v8::Promise> handle = promise.GetHandle();
  runtime::RunPathOperationAsync(path, &base::MoveToTrash, base::BindOnce(&SettleTrash, std::move(promise)));
  return handle;
}

void Beep() { win::MessageBeep(); }

constexpr char kReadShortcutFailedMessage[] = "Failed to read shortcut link";
// The class id of a link that has none.
constexpr char kNoClassIdText[] = "none";

bool WriteShortcutLink(binding::CallArguments* args, base::FilePath path) {
  win::ShortcutOperation operation = win::ShortcutOperation::kCreateAlways;
  std::string word;
  // The operation word is optional, so it is only peeked at and skipped once recognised. With
  // (path, 'update', {...}) the word is consumed and the object is next; with (path, {...}) no
  // word matches and kCreateAlways stands. An unknown word stays in place, where the options are
  // expected.
  if (binding::Converter<std::string>::FromScript(args->isolate(), args->PeekNext(), &word)) {
    if (word == "create" || word.empty()) {
      args->Skip();
    } else if (word == "replace") {
      operation = win::ShortcutOperation::kReplaceExisting;
      args->Skip();
    } else if (word == "update") {
      operation = win::ShortcutOperation::kUpdateExisting;
      args->Skip();
    }
  }
  binding::Dictionary options;
  if (!args->GetNext(&options)) {
    args->ThrowError();
    return false;
  }
  win::ShortcutProperties properties;
  base::FilePath file;
  std::u16string text;
  // Each property is set only when its key could be read, so properties carries just what script
  // named. The locals file and text are reused from key to key.
  if (options.Get("target", &file)) properties.set_target(file);
  if (options.Get("cwd", &file)) properties.set_working_directory(file);
  if (options.Get("args", &text)) properties.set_arguments(text);
  if (options.Get("description", &text)) properties.set_description(text);
  int32_t icon_index = 0;
  // The icon needs both keys: a path without iconIndex sets nothing.
  if (options.Get("icon", &file) && options.Get("iconIndex", &icon_index)) properties.set_icon(file, icon_index);
  if (options.Get("appUserModelId", &text)) properties.set_app_id(text);
  std::string class_id;
  if (options.Get("toastActivatorClsid", &class_id)) {
    // A text that does not parse as a class id leaves the property unset, and the link is still
    // written.
    if (std::optional<win::Guid> guid = win::ParseGuid(class_id)) properties.set_toast_activator_clsid(*guid);
  }
  base::ScopedBlockingCall blocking(base::BlockingType::MAY_BLOCK);
  return win::CreateOrUpdateShortcutLink(path, properties, operation);
}

v8::Local<v8::Value> ReadShortcutLink(binding::CallArguments* args, base::FilePath path) {
  win::ShortcutProperties properties;
  {
    // The inner block ends the blocking scope before the script object is built.
    base::ScopedBlockingCall blocking(base::BlockingType::MAY_BLOCK);
    if (!win::ResolveShortcutProperties(path, win::ShortcutProperties::kAll, &properties)) {
      args->ThrowErrorMessage(kReadShortcutFailedMessage);
      return v8::Null(args->isolate());
    }
  }
  binding::Dictionary link = binding::Dictionary::CreateEmpty(args->isolate());
  link.Set("target", properties.target.value());
  link.Set("cwd", properties.working_directory.value());
  link.Set("args", base::UTF16ToUTF8(properties.arguments));
  link.Set("description", base::UTF16ToUTF8(properties.description));
  link.Set("icon", properties.icon.value());
  link.Set("iconIndex", properties.icon_index);
  link.Set("appUserModelId", base::UTF16ToUTF8(properties.app_id));
  // An all-zero id counts as no class id and is reported as the fixed word.
  link.Set("toastActivatorClsid", properties.toast_activator_clsid.IsZero()
                                      ? std::string(kNoClassIdText)
                                      : win::FormatGuid(properties.toast_activator_clsid));
  return link.GetHandle();
}

}  // namespace

void InitializeShellModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> /*module*/,
                           v8::Local<v8::Context> context, void* /*priv*/) {
  // Script calls these strings, and the parameter types of each function decide which arguments it
  // takes, so changing a signature changes the script interface.
  binding::ModuleExports(exports, context)
      .SetMethod("showItemInFolder", &ShowItemInFolder)
      .SetMethod("openPath", &OpenPath)
      .SetMethod("openExternal", &OpenExternal)
      .SetMethod("trashItem", &TrashItem)
      .SetMethod("beep", &Beep)
      .SetMethod("writeShortcutLink", &WriteShortcutLink)
      .SetMethod("readShortcutLink", &ReadShortcutLink);
}

}  // namespace api
