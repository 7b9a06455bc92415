/*
 * Answers the engine's question where a download goes: at once when a path is already known,
 * otherwise in three steps. DetermineDownloadTarget sends copied facts about the download to the
 * thread pool, OnDefaultPathReady turns the composed path into a save dialog, and
 * OnSaveDialogClosed turns the dialog's answer into the target. Between the steps only the
 * download's id and the engine's callback travel, so the later steps look the item up again
 * through the manager and stop when it is gone. The folder of an accepted dialog stays in
 * last_saved_folder_ and feeds the next default path.
 */
#include "src/browser/download/session_download_delegate.h"

#include <utility>

#include "engine/base/files/file_util.h"
#include "engine/base/functional/bind.h"
#include "engine/base/strings/string_util.h"
#include "engine/base/strings/utf_string_conversions.h"
#include "engine/base/task/scoped_allow_blocking.h"
#include "engine/base/task/thread_pool.h"
#include "engine/content/browser/download/download_manager.h"
#include "engine/net/generate_file_name.h"
#include "engine/ui/builtin_strings.h"
#include "engine/ui/resource_bundle.h"
#include "engine/win/registry.h"
#include "src/binding/dictionary.h"
#include "src/binding/file_path_converter.h"
#include "src/binding/locker.h"
#include "src/binding/promise.h"
#include "src/binding/translated_callback.h"
#include "src/browser/dialog/file_dialog.h"
#include "src/browser/download/api/download_item.h"
#include "src/browser/session/api/session.h"
#include "src/browser/session/session_context.h"
#include "src/browser/window/platform_window_link.h"
#include "src/runtime/script_environment.h"

namespace browser {
namespace {

constexpr char kDefaultDownloadName[] = "download";

// Works without a loaded resource bundle too: the built-in strings answer then, and an id they
// lack gives an empty text, which FiltersForExtension has to cope with.
std::u16string LocalizedString(int message_id) {
  if (ui::ResourceBundle::HasSharedInstance()) {
    return ui::ResourceBundle::GetSharedInstance().GetLocalizedString(message_id);
  }
  const std::u16string* builtin = ui::FindBuiltinString(message_id);
  return builtin ? *builtin : std::u16string();
}

// The description the class registry gives the extension (with its dot): its key's default value names a
// class, whose key's default value describes it. Nullopt when either is missing.
std::optional<std::string> RegistryDescription(const std::string& extension) {
  win::RegKey extension_key;
  std::u16string class_name;
  if (!extension_key.Open(win::RegistryRoot::kClassesRoot, base::UTF8ToUTF16(extension), win::KEY_READ) ||
      !extension_key.ReadValue(u"", &class_name) || class_name.empty()) {
    return std::nullopt;
  }
  // Second hop of the lookup: ".txt", for instance, commonly names the class "txtfile", and that
  // key's default value is the text shown to the user. A value that is present but empty is
  // returned as an empty string, not as nullopt.
  win::RegKey class_key;
  std::u16string description;
  if (!class_key.Open(win::RegistryRoot::kClassesRoot, class_name, win::KEY_READ) ||
      !class_key.ReadValue(u"", &description)) {
    return std::nullopt;
  }
  return base::UTF16ToUTF8(description);
}

// The target after the default path was composed. An empty `path` is how both callers report a
// cancelled choice: it sets the interrupt reason, while a real path leaves that field at its
// default. The danger type is copied from the item so that choosing a path does not change it.
content::DownloadItem::TargetInfo TargetAt(const base::FilePath& path, content::DownloadItem* item) {
  content::DownloadItem::TargetInfo target;
  target.target_path = path;
  target.intermediate_path = content::DownloadItem::IntermediatePathFor(path);
  target.disposition = content::DownloadItem::TARGET_DISPOSITION_PROMPT;
  target.danger_type = item->GetDangerType();
  if (path.empty()) target.interrupt_reason = content::DownloadInterruptReason::kUserCanceled;
  return target;
}

}  // namespace

SessionDownloadDelegate::SessionDownloadDelegate(content::DownloadManager* manager) : manager_(manager) {}

SessionDownloadDelegate::~SessionDownloadDelegate() {
  // Null when Shutdown ran before, and then the manager is not touched again. Otherwise the
  // manager must let go of this delegate before it is destroyed.
  if (manager_) manager_->SetDelegate(nullptr);
  manager_ = nullptr;
}

void SessionDownloadDelegate::Shutdown() {
  weak_factory_.InvalidateWeakPtrs();
  manager_ = nullptr;
}

void SessionDownloadDelegate::GetNextId(content::DownloadIdCallback callback) {
  // One counter for every profile of the process.
  static uint32_t next_id = content::kInvalidDownloadId + 1;
  // The counter moves on before the callback runs, so a download announced from inside the
  // callback already gets the following id.
  const uint32_t id = next_id++;
  std::move(callback).Run(id);
}

// Returns true on every path, as the callback is taken over in each: the first two branches run it
// before returning, the last one moves it into the pool task's reply. After this call `*callback`
// is therefore spent.
bool SessionDownloadDelegate::DetermineDownloadTarget(content::DownloadItem* item,
                                                      content::DownloadTargetCallback* callback) {
  if (!item->GetForcedFilePath().empty()) {
    content::DownloadItem::TargetInfo target;
    target.target_path = item->GetForcedFilePath();
    target.intermediate_path = content::DownloadItem::IntermediatePathFor(target.target_path);
    std::move(*callback).Run(std::move(target));
    return true;
  }
  api::DownloadItem* script_item = api::DownloadItem::FindForEngineItem(item);
  if (script_item && !script_item->ReadTargetPath().empty()) {
    content::DownloadItem::TargetInfo target;
    target.target_path = script_item->ReadTargetPath();
    target.intermediate_path = content::DownloadItem::IntermediatePathFor(target.target_path);
    std::move(*callback).Run(std::move(target));
    return true;
  }
  auto* context = static_cast<SessionContext*>(manager_->browser_context());
  // Everything the pool thread needs is copied here, because the item and the preferences belong
  // to the main thread.
  DefaultTargetSource source{item->GetUrl(),
                             item->GetContentDisposition(),
                             item->GetSuggestedFilename(),
                             item->GetMimeType(),
                             last_saved_folder_,
                             context->GetPrefs()->GetFilePath(kDownloadFolderPref)};
  // The reply carries the id and not `item`, since the item may be removed while the pool checks
  // or makes folders. The weak pointer drops the reply when the delegate has gone.
  base::ThreadPool::PostTaskAndReplyWithResult(
      {base::MayBlock()}, base::BindOnce(&SessionDownloadDelegate::ComposeDefaultTarget, std::move(source)),
      base::BindOnce(&SessionDownloadDelegate::OnDefaultPathReady, weak_factory_.GetWeakPtr(), item->GetId(),
                     std::move(*callback)));
  return true;
}

bool SessionDownloadDelegate::ShouldOpenDownload(content::DownloadItem*, base::OnceCallback<void(bool)>) {
  // The answer is given at once, so the callback is left unused.
  return true;
}

// static
base::FilePath SessionDownloadDelegate::ComposeDefaultTarget(const DefaultTargetSource& source) {
  const base::FilePath name = net::GenerateFileName(source.url, source.content_disposition, "", source.suggested_name,
                                                    source.mime_type, kDefaultDownloadName);
  base::FilePath folder;
  // A remembered folder that has since been deleted is not made again; the choice falls back to
  // the download folder, the only one created here.
  if (!source.last_saved_folder.empty() && base::DirectoryExists(source.last_saved_folder)) {
    folder = source.last_saved_folder;
  } else {
    folder = source.download_folder;
    if (!base::DirectoryExists(folder)) base::CreateDirectory(folder);  // a failure still offers the path
  }
  return folder.Append(name.value());
}

// static
api::FileFilterList SessionDownloadDelegate::FiltersForExtension(const std::string& extension) {
  std::string first = extension;
  // Only the part before the first semicolon counts: ".abc;.def" becomes ".abc". The registry is
  // asked with the dot, while the filter takes `name` without leading dots, here "abc".
  if (const size_t semicolon = first.find(';'); semicolon != std::string::npos) first.resize(semicolon);
  std::string name = first;
  name.erase(0, name.find_first_not_of('.'));
  std::optional<std::string> description = RegistryDescription(first);
  if (!description) {
    std::u16string text = LocalizedString(ui::kUnknownFileTypeMessageId);
    const std::u16string upper = base::UTF8ToUTF16(base::ToUpperASCII(name));
    // The two characters of the placeholder give way to the upper-case extension, so "abc" is
    // inserted as "ABC". A text without the placeholder is used unchanged.
    if (const size_t at = text.find(u"$1"); at != std::u16string::npos) text.replace(at, 2, upper);
    description = base::UTF16ToUTF8(text);
  }
  // Reached with an empty registry value or a missing localized text; the filter then reads
  // "*.abc" instead of showing a blank entry.
  if (description->empty()) description = "*." + name;
  return {{*description, {name}}, {base::UTF16ToUTF8(LocalizedString(ui::kAllFilesFilterMessageId)), {"*"}}};
}

void SessionDownloadDelegate::OnDefaultPathReady(uint32_t id, content::DownloadTargetCallback callback,
                                                 base::FilePath path) {
  // The registry lookup below may block.
  base::ScopedAllowBlocking allow_blocking;
  content::DownloadItem* item = manager_ ? manager_->GetDownload(id) : nullptr;
  // The item went while the pool worked; the callback is dropped without being run.
  if (!item) return;
  content::WebContents* page = item->GetWebContents();
  PlatformWindow* window = page ? PlatformWindowLink::FromWebContents(page) : nullptr;
  api::DownloadItem* script_item = api::DownloadItem::FindForEngineItem(item);
  if (script_item && !script_item->ReadTargetPath().empty()) {
    std::move(callback).Run(TargetAt(script_item->ReadTargetPath(), item));
    return;
  }
  // The script's options win, and only the fields they leave empty are filled in. The filters
  // follow the resulting default path: if the script set "report.csv" and the composed name was
  // "data.bin", they are made for ".csv".
  api::DialogSettings settings;
  if (script_item) settings = script_item->ReadDialogOptions();
  if (!settings.parent_window) settings.parent_window = window;
  if (settings.title.empty()) settings.title = item->GetUrl().spec();
  if (settings.default_path.empty()) settings.default_path = path;
  const std::string extension = settings.default_path.Extension();
  if (settings.filters.empty() && !extension.empty()) settings.filters = FiltersForExtension(extension);

  v8::Isolate* isolate = runtime::GetProcessIsolate();
  binding::Locker locker(isolate);
  v8::HandleScope scope(isolate);
  // The promise lives in the main script's context: the one of the download's object, else of its session.
  v8::Local<v8::Object> wrapper;
  v8::Local<v8::Context> context;
  api::Session* session = api::Session::FromBrowserContext(static_cast<SessionContext*>(manager_->browser_context()));
  const bool has_wrapper = script_item ? script_item->GetWrapper(isolate).ToLocal(&wrapper)
                                       : session && session->GetWrapper(isolate).ToLocal(&wrapper);
  // Without a wrapper or its context no promise can be made, so no dialog can be shown; the
  // download ends as if the user had cancelled.
  if (!has_wrapper || !wrapper->GetCreationContext().ToLocal(&context)) {
    std::move(callback).Run(TargetAt(base::FilePath(), item));
    return;
  }
  v8::Context::Scope context_scope(context);
  binding::PromiseBase promise(isolate);
  // The engine's callback can be moved but not copied, while a repeating callback needs copyable
  // arguments, hence the shared pointer. Testing `*callback` keeps it from being run a second
  // time. The handler is attached before the promise is moved into the dialog call.
  v8::Local<v8::Function> then = binding::CreateFunctionFromCallback(
      isolate,
      base::BindRepeating(
          [](base::WeakPtr<SessionDownloadDelegate> delegate, uint32_t id,
             std::shared_ptr<content::DownloadTargetCallback> callback, binding::CallArguments* args) {
            if (delegate && *callback) delegate->OnSaveDialogClosed(id, std::move(*callback), args);
          },
          weak_factory_.GetWeakPtr(), id, std::make_shared<content::DownloadTargetCallback>(std::move(callback))),
      /*one_time=*/true);
  std::ignore = promise.GetHandle()->Then(promise.GetContext(), then);
  file_dialog::ShowSaveDialog(settings, std::move(promise));
}

void SessionDownloadDelegate::OnSaveDialogClosed(uint32_t id, content::DownloadTargetCallback callback,
                                                 binding::CallArguments* args) {
  content::DownloadItem* item = manager_ ? manager_->GetDownload(id) : nullptr;
  if (!item) return;
  // Cancelled until proven otherwise: a result that is no object, or one without a readable
  // `canceled`, ends the download. With `canceled` false but no `filePath`, the path stays empty
  // and TargetAt reports a cancellation as well.
  bool canceled = true;
  base::FilePath path;
  v8::Local<v8::Value> result = args->PeekNext();
  if (!result.IsEmpty() && result->IsObject()) {
    binding::Dictionary answer(args->isolate(), result.As<v8::Object>());
    answer.Get("canceled", &canceled);
    if (!canceled) answer.Get("filePath", &path);
  }
  if (canceled) path.clear();
  if (!path.empty()) {
    // Remembered only for an accepted path, so a cancelled dialog keeps the previous folder.
    // Storing the path on the script object also means that DetermineDownloadTarget, asked again
    // for this item, takes it without another dialog.
    last_saved_folder_ = path.DirName();
    if (api::DownloadItem* script_item = api::DownloadItem::FindForEngineItem(item))
      script_item->AssignTargetPath(path);
  }
  std::move(callback).Run(TargetAt(path, item));
}

}  // namespace browser
