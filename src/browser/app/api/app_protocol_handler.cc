// The app object's questions about another application: which one handles a URL's scheme, by name, and by
// executable, name and icon.

#include <string>

#include "engine/base/functional/bind.h"
#include "engine/base/strings/utf_string_conversions.h"
#include "engine/net/url.h"
#include "engine/win/registry.h"
#include "engine/win/shell_records.h"
#include "src/binding/dictionary.h"
#include "src/binding/file_path_converter.h"
#include "src/binding/promise.h"
#include "src/browser/app/api/app.h"
#include "src/browser/app/icon_manager.h"
#include "src/browser/main_parts.h"
#include "src/common/api/image_converter.h"

namespace api {

namespace {

constexpr char kNoExecutableError[] = "Unable to retrieve installation path to app";
constexpr char kNoNameError[] = "Unable to retrieve display name of app";
constexpr char kNoIconError[] = "No icon for the handler.";
constexpr char kPathKey[] = "path";
constexpr char kNameKey[] = "name";
constexpr char kIconKey[] = "icon";
constexpr char16_t kUrlProtocolValue[] = u"URL Protocol";
constexpr float kIconScale = 1.0f;

// Empty unless the scheme is a registered URL protocol with a handler.
std::u16string QueryProtocolAssociation(const net::Url& url, win::AssociationString kind) {
  // Both the name and the executable lookups pass through here, so a bad URL is answered with an
  // empty string before the registry is touched.
  if (!url.is_valid() || url.scheme().empty()) return std::u16string();
  std::u16string scheme = base::UTF8ToUTF16(url.scheme());
  win::RegKey key;
  // The classes root holds file types as well as URL schemes, so finding a key with the scheme's
  // name is not enough. Windows marks a URL protocol by the "URL Protocol" value, and only its
  // presence is tested, not its content.
  if (!key.Open(win::RegistryRoot::kClassesRoot, scheme, win::KEY_QUERY_VALUE) || !key.HasValue(kUrlProtocolValue))
    return std::u16string();
  return win::QueryProtocolAssociation(scheme, kind);
}

// The common end of both icon paths: it is called directly for a cached icon and as a callback for
// a loaded one. It owns the promise and settles it on either branch, treating an empty image as a
// failure.
void ResolveApplicationInfo(binding::Promise<binding::Dictionary> promise, const base::FilePath& executable,
                            const std::u16string& name, gfx::Image icon) {
  if (icon.IsEmpty()) {
    promise.RejectWithErrorMessage(kNoIconError);
    return;
  }
  v8::Isolate* isolate = promise.isolate();
  // As a callback this runs with no script on the stack, so it must open a handle scope and enter
  // the promise's context before it creates the dictionary.
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(promise.GetContext());
  binding::Dictionary info = binding::Dictionary::CreateEmpty(isolate);
  info.Set(kPathKey, executable);
  info.Set(kNameKey, base::FilePath(base::UTF16ToUTF8(name)));
  info.Set(kIconKey, icon);
  promise.Resolve(info);
}

}  // namespace

std::u16string App::GetApplicationNameForProtocol(const net::Url& url) {
  return QueryProtocolAssociation(url, win::AssociationString::kFriendlyAppName);
}

// Looks up the executable, then the display name, then the icon, and rejects with a message of its
// own at the first one missing. Failures arrive through the promise and are not thrown.
v8::Local<v8::Promise> App::GetApplicationInfoForProtocol(v8::Isolate* isolate, const net::Url& url) {
  binding::Promise<binding::Dictionary> promise(isolate);
  // The handle is taken first because the promise itself is moved away further down, into the
  // direct call or into the callback.
  v8::Local<v8::Promise> handle = promise.GetHandle();
  std::u16string executable = QueryProtocolAssociation(url, win::AssociationString::kExecutable);
  if (executable.empty()) {
    promise.RejectWithErrorMessage(kNoExecutableError);
    return handle;
  }
  std::u16string name = QueryProtocolAssociation(url, win::AssociationString::kFriendlyAppName);
  if (name.empty()) {
    promise.RejectWithErrorMessage(kNoNameError);
    return handle;
  }
  base::FilePath path(base::UTF16ToUTF8(executable));
  browser::MainParts* main_parts = browser::MainParts::Get();
  if (!main_parts) {
    promise.RejectWithErrorMessage(kNoIconError);
    return handle;
  }
  browser::IconManager* icons = main_parts->GetIconManager();
  // A cached icon settles the promise before this method returns. The image is passed by value, so
  // the result does not depend on the cache entry afterwards.
  if (gfx::Image* cached = icons->LookupIconFromFilepath(path, browser::IconSize::kLarge, kIconScale)) {
    ResolveApplicationInfo(std::move(promise), path, name, *cached);
    return handle;
  }
  // The path and the name are copied into the callback, since these locals are gone by the time
  // the icon arrives.
  icons->LoadIcon(path, browser::IconSize::kLarge, kIconScale,
                  base::BindOnce(&ResolveApplicationInfo, std::move(promise), path, name), &icon_task_tracker_);
  return handle;
}

}  // namespace api
