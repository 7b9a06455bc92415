/*
 * Presents an engine download to script as an event-emitting object. WrapEngineItem keeps to one
 * live wrapper per engine item, found again through a weak link stored in the item's user data,
 * and pins the script object so it is not collected while the download runs. As the item's
 * observer the wrapper turns updates into script events, and drops the pin when the download ends
 * or the item is destroyed. Methods that read or steer the download go through Engine, which
 * throws once the item is gone; the save path and dialog options live in the wrapper and keep
 * working without it.
 */
#include "src/browser/download/api/download_item.h"

#include <cmath>
#include <limits>
#include <memory>
#include <utility>

#include "engine/base/logging.h"
#include "engine/base/memory/supports_user_data.h"
#include "engine/base/strings/utf_string_conversions.h"
#include "engine/base/task/main_thread.h"
#include "engine/gin/arguments.h"
#include "engine/gin/errors.h"
#include "engine/gin/object_template_builder.h"
#include "engine/net/generate_file_name.h"
#include "src/binding/converter.h"
#include "src/binding/event_emission.h"
#include "src/binding/event_emitter_template.h"
#include "src/binding/event_object.h"
#include "src/binding/file_path_converter.h"
#include "src/browser/dialog/api/dialog_settings_converter.h"
#include "src/runtime/script_environment.h"

namespace api {
namespace {

constexpr char kDefaultDownloadName[] = "download";
// Microseconds between the engine's epoch (1601-01-01) and the Unix epoch.
constexpr int64_t kUnixEpochOffsetMicroseconds = 11'644'473'600'000'000;

// The engine item's link to its script object; one whose object went counts as absent.
class DownloadItemLink : public base::SupportsUserData::Data {
 public:
  static const int kKey;

  explicit DownloadItemLink(base::WeakPtr<DownloadItem> item) : item(std::move(item)) {}

  const base::WeakPtr<DownloadItem> item;
};

// Only the address serves as the user-data key; the value is never read.
const int DownloadItemLink::kKey = 0;

}  // namespace

// static
const char* DownloadItem::StateText(content::DownloadItem::DownloadState state) {
  switch (state) {
    case content::DownloadItem::IN_PROGRESS:
      return "progressing";
    case content::DownloadItem::COMPLETE:
      return "completed";
    case content::DownloadItem::CANCELLED:
      return "cancelled";
    case content::DownloadItem::INTERRUPTED:
      return "interrupted";
  }
  // The switch has no default, so a state outside the four listed ends up here as an empty string.
  return "";
}

// static
double DownloadItem::ToScriptTime(base::Time time) {
  // The sentinels are handled before any arithmetic: a null time must read as 0, not as a date in
  // 1601, and the two extremes become infinities.
  if (time.is_null()) return 0;
  if (time.is_max()) return std::numeric_limits<double>::infinity();
  if (time.is_min()) return -std::numeric_limits<double>::infinity();
  const int64_t microseconds = time.ToDeltaSinceWindowsEpoch().InMicroseconds();
  int64_t since_unix = 0;
  // Times close to the lowest int64 value would wrap around to a far future date when the offset
  // is taken off, so they become minus infinity.
  if (__builtin_sub_overflow(microseconds, kUnixEpochOffsetMicroseconds, &since_unix)) {
    return -std::numeric_limits<double>::infinity();
  }
  // Seconds with a fraction: 11'644'473'601'500'000 microseconds since 1601 leave 1'500'000, which
  // gives 1.5.
  return static_cast<double>(since_unix) / 1'000'000;
}

// static
DownloadItem* DownloadItem::FindForEngineItem(content::DownloadItem* item) {
  // The result is null both for an item never wrapped and for one whose wrapper has been
  // destroyed, since the link outlives the wrapper but its weak pointer does not.
  auto* link = static_cast<DownloadItemLink*>(item->GetUserData(&DownloadItemLink::kKey));
  return link ? link->item.get() : nullptr;
}

// static
gin::Handle<DownloadItem> DownloadItem::WrapEngineItem(v8::Isolate* isolate, content::DownloadItem* item) {
  // Reusing the live wrapper keeps script identity, listeners and the chosen path, and avoids
  // observing the item twice.
  if (DownloadItem* existing = FindForEngineItem(item)) {
    v8::Local<v8::Object> wrapper;
    if (!existing->GetWrapper(isolate).ToLocal(&wrapper)) return {};
    return gin::Handle<DownloadItem>(wrapper, existing);
  }
  gin::Handle<DownloadItem> handle =
      gin::CreateHandle(isolate, std::unique_ptr<DownloadItem>(new DownloadItem(isolate, item)));
  if (handle.IsEmpty()) return {};
  // This strong handle keeps the object alive even if script drops it, so its listeners still hear
  // the end. It is reset when the download finishes or the engine item goes away.
  handle->pinned_.Reset(isolate, handle.ToV8().As<v8::Object>());
  return handle;
}

DownloadItem::DownloadItem(v8::Isolate* isolate, content::DownloadItem* item) : engine_item_(item), isolate_(isolate) {
  CHECK(isolate_ && engine_item_);
  engine_item_->AddObserver(this);
  // Also replaces the stale link that an earlier, collected wrapper may have left on the same
  // item.
  engine_item_->SetUserData(&DownloadItemLink::kKey, std::make_unique<DownloadItemLink>(weak_factory_.GetWeakPtr()));
}

// Collecting the wrapper also removes a still existing engine item. The order matters: weak
// pointers go first so that FindForEngineItem no longer returns this object, and observing stops
// before Remove so that its notifications cannot reach a half-destroyed wrapper.
DownloadItem::~DownloadItem() {
  DCHECK_ON_MAIN_THREAD();
  weak_factory_.InvalidateWeakPtrs();
  if (content::DownloadItem* item = std::exchange(engine_item_, nullptr)) {
    item->RemoveObserver(this);
    item->Remove();
  }
  pinned_.Reset();
}

void DownloadItem::OnDownloadUpdated(content::DownloadItem* item) {
  if (item->IsDone()) {
    // Listeners hear the end once, however many updates follow it.
    if (finished_emitted_) return;
    // Set before emitting, so an update triggered from inside a listener does not announce the end
    // a second time.
    finished_emitted_ = true;
    Emit(kDownloadFinishedEvent, item->GetState());
    // Released only after the listeners ran; from here on the wrapper lives as long as script
    // holds it.
    pinned_.Reset();
    return;
  }
  Emit(kDownloadChangedEvent, item->GetState());
}

// Script gets no event for this. Clearing the pointer makes later calls throw through Engine and
// keeps the destructor from touching the dead item.
void DownloadItem::OnDownloadDestroyed(content::DownloadItem* item) {
  item->RemoveObserver(this);
  engine_item_ = nullptr;
  pinned_.Reset();
}

// Engine notifications can arrive with no script context entered, so the wrapper's own creation
// context is entered first. If the isolate, wrapper, context or event object is unavailable, the
// event is silently dropped. Listeners receive the event object and then the state text.
void DownloadItem::Emit(const char* event, content::DownloadItem::DownloadState state) {
  v8::Isolate* isolate = runtime::GetProcessIsolate();
  if (!isolate) return;
  v8::HandleScope scope(isolate);
  v8::Local<v8::Object> wrapper;
  v8::Local<v8::Context> context;
  if (!GetWrapper(isolate).ToLocal(&wrapper) || !wrapper->GetCreationContext().ToLocal(&context)) return;
  v8::Context::Scope context_scope(context);
  gin::Handle<binding::EventObject> event_object = binding::EventObject::Create(isolate);
  if (event_object.IsEmpty()) return;
  binding::EmitEvent(isolate, wrapper, event, event_object.ToV8(), std::string(StateText(state)));
}

// Returns null with a script exception pending once the item is destroyed. Callers must check for
// null and return at once; the false, 0 or empty value they give back then is only a placeholder,
// as script sees the exception.
content::DownloadItem* DownloadItem::Engine(gin::Arguments* args) const {
  if (!engine_item_) gin::ThrowError(args->isolate(), kDownloadDestroyedMessage);
  return engine_item_;
}

void DownloadItem::Suspend(gin::Arguments* args) {
  if (content::DownloadItem* item = Engine(args)) item->Pause();
}

bool DownloadItem::IsSuspended(gin::Arguments* args) {
  content::DownloadItem* item = Engine(args);
  return item && item->IsPaused();
}

void DownloadItem::Proceed(gin::Arguments* args) {
  if (content::DownloadItem* item = Engine(args)) item->Resume(/*user_resume=*/true);
}

bool DownloadItem::IsResumable(gin::Arguments* args) {
  content::DownloadItem* item = Engine(args);
  return item && item->CanResume();
}

void DownloadItem::Abort(gin::Arguments* args) {
  if (content::DownloadItem* item = Engine(args)) item->Cancel(/*user_cancel=*/true);
}

double DownloadItem::TransferRate(gin::Arguments* args) {
  content::DownloadItem* item = Engine(args);
  return item ? static_cast<double>(item->CurrentSpeed()) : 0;
}

double DownloadItem::ReceivedBytes(gin::Arguments* args) {
  content::DownloadItem* item = Engine(args);
  // Script numbers are doubles, so byte counts are exact up to 2^53.
  return item ? static_cast<double>(item->GetReceivedBytes()) : 0;
}

double DownloadItem::TotalBytes(gin::Arguments* args) {
  content::DownloadItem* item = Engine(args);
  return item ? static_cast<double>(item->GetTotalBytes()) : 0;
}

int32_t DownloadItem::ProgressPercent(gin::Arguments* args) {
  content::DownloadItem* item = Engine(args);
  return item ? item->PercentComplete() : 0;
}

std::string DownloadItem::ContentType(gin::Arguments* args) {
  content::DownloadItem* item = Engine(args);
  return item ? item->GetMimeType() : std::string();
}

bool DownloadItem::StartedByGesture(gin::Arguments* args) {
  content::DownloadItem* item = Engine(args);
  return item && item->HasUserGesture();
}

// A suggested name worked out afresh from the URL, headers and MIME type, with "download" as the
// fallback; a path set through ChooseTargetPath has no influence on it.
std::string DownloadItem::TargetName(gin::Arguments* args) {
  content::DownloadItem* item = Engine(args);
  if (!item) return {};
  const base::FilePath name =
      net::GenerateFileName(item->GetUrl(), item->GetContentDisposition(), "", item->GetSuggestedFilename(),
                            item->GetMimeType(), kDefaultDownloadName);
  return base::UTF16ToUTF8(name.AsUTF16Unsafe());
}

std::string DownloadItem::DispositionHeader(gin::Arguments* args) {
  content::DownloadItem* item = Engine(args);
  return item ? item->GetContentDisposition() : std::string();
}

std::string DownloadItem::SourceUrl(gin::Arguments* args) {
  content::DownloadItem* item = Engine(args);
  return item ? item->GetUrl().spec() : std::string();
}

v8::Local<v8::Value> DownloadItem::UrlList(gin::Arguments* args) {
  content::DownloadItem* item = Engine(args);
  if (!item) return v8::Local<v8::Value>();
  std::vector<std::string> urls;
  // Converted to plain strings in the order the engine's chain holds them.
  for (const net::Url& url : item->GetUrlChain()) urls.push_back(url.spec());
  return binding::ConvertToScript(args->isolate(), urls);
}

std::string DownloadItem::Phase(gin::Arguments* args) {
  content::DownloadItem* item = Engine(args);
  // Uses the same words that the events carry as their state argument.
  return item ? StateText(item->GetState()) : std::string();
}

bool DownloadItem::IsFinished(gin::Arguments* args) {
  content::DownloadItem* item = Engine(args);
  return item && item->IsDone();
}

void DownloadItem::ChooseTargetPath(gin::Arguments* args) {
  v8::Local<v8::Value> value = args->PeekNext();
  // A missing argument, null or undefined all clear the path instead of counting as a wrong type.
  if (value.IsEmpty() || value->IsNullOrUndefined()) {
    save_path_.clear();
    return;
  }
  base::FilePath path;
  // Converted into a local first, so a value of the wrong kind throws and leaves the earlier path
  // in place.
  if (!binding::ConvertFromScript(args->isolate(), value, &path)) {
    args->ThrowError();
    return;
  }
  save_path_ = std::move(path);
}

std::string DownloadItem::ChosenTargetPath() { return save_path_.value(); }

void DownloadItem::AssignDialogOptionsFromScript(gin::Arguments* args) {
  // Starts from defaults and replaces the stored options as a whole: a key left out this time goes
  // back to its default instead of keeping its earlier value. A failed conversion changes nothing.
  DialogSettings settings;
  if (!binding::ConvertFromScript(args->isolate(), args->PeekNext(), &settings)) {
    args->ThrowError();
    return;
  }
  dialog_options_ = std::move(settings);
}

v8::Local<v8::Value> DownloadItem::DialogOptionsForScript(gin::Arguments* args) {
  return binding::ConvertToScript(args->isolate(), dialog_options_);
}

std::string DownloadItem::LastModifiedText(gin::Arguments* args) {
  content::DownloadItem* item = Engine(args);
  return item ? item->GetLastModifiedTime() : std::string();
}

std::string DownloadItem::EntityTag(gin::Arguments* args) {
  content::DownloadItem* item = Engine(args);
  return item ? item->GetETag() : std::string();
}

double DownloadItem::StartedAt(gin::Arguments* args) {
  content::DownloadItem* item = Engine(args);
  return item ? ToScriptTime(item->GetStartTime()) : 0;
}

double DownloadItem::EndedAt(gin::Arguments* args) {
  content::DownloadItem* item = Engine(args);
  // A null end time comes out as 0, the same number as the Unix epoch itself.
  return item ? ToScriptTime(item->GetEndTime()) : 0;
}

gin::ObjectTemplateBuilder DownloadItem::GetObjectTemplateBuilder(v8::Isolate* isolate) {
  // The targetPath property shares its two functions with chosenTargetPath and chooseTargetPath,
  // so assigning null to it clears the path as well.
  return binding::GetEmitterClassTemplateBuilder(isolate, &kWrapperInfo, GetTypeName())
      .SetMethod("suspend", &DownloadItem::Suspend)
      .SetMethod("isSuspended", &DownloadItem::IsSuspended)
      .SetMethod("proceed", &DownloadItem::Proceed)
      .SetMethod("isResumable", &DownloadItem::IsResumable)
      .SetMethod("abort", &DownloadItem::Abort)
      .SetMethod("transferRate", &DownloadItem::TransferRate)
      .SetMethod("receivedBytes", &DownloadItem::ReceivedBytes)
      .SetMethod("totalBytes", &DownloadItem::TotalBytes)
      .SetMethod("progressPercent", &DownloadItem::ProgressPercent)
      .SetMethod("contentType", &DownloadItem::ContentType)
      .SetMethod("startedByGesture", &DownloadItem::StartedByGesture)
      .SetMethod("targetName", &DownloadItem::TargetName)
      .SetMethod("dispositionHeader", &DownloadItem::DispositionHeader)
      .SetMethod("sourceUrl", &DownloadItem::SourceUrl)
      .SetMethod("urlList", &DownloadItem::UrlList)
      .SetMethod("phase", &DownloadItem::Phase)
      .SetMethod("isFinished", &DownloadItem::IsFinished)
      .SetMethod("chooseTargetPath", &DownloadItem::ChooseTargetPath)
      .SetMethod("chosenTargetPath", &DownloadItem::ChosenTargetPath)
      .SetProperty("targetPath", &DownloadItem::ChosenTargetPath, &DownloadItem::ChooseTargetPath)
      .SetMethod("assignDialogOptions", &DownloadItem::AssignDialogOptionsFromScript)
      .SetMethod("dialogOptions", &DownloadItem::DialogOptionsForScript)
      .SetMethod("lastModifiedText", &DownloadItem::LastModifiedText)
      .SetMethod("entityTag", &DownloadItem::EntityTag)
      .SetMethod("startedAt", &DownloadItem::StartedAt)
      .SetMethod("endedAt", &DownloadItem::EndedAt);
}

}  // namespace api
