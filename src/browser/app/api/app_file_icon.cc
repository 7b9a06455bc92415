// The app object's file icons: the desktop's icon of a file at one of three sizes, from the icon manager's
// cache or loaded by it on the thread pool.

#include <string>

#include "engine/base/functional/bind.h"
#include "src/binding/dictionary.h"
#include "src/binding/promise.h"
#include "src/browser/app/api/app.h"
#include "src/browser/app/icon_manager.h"
#include "src/browser/main_parts.h"
#include "src/common/api/image_converter.h"

namespace api {

namespace {

constexpr char kSizeOption[] = "size";
constexpr char kSmallSize[] = "small";
constexpr char kLargeSize[] = "large";
constexpr char kNoIconError[] = "Failed to get file icon.";
// Icons are asked for at one scale: the image objects carry the pixels as they are.
constexpr float kIconScale = 1.0f;

void SettleFileIcon(binding::Promise<gfx::Image> promise, gfx::Image icon) {
  if (icon.IsEmpty()) {
    promise.RejectWithErrorMessage(kNoIconError);
    return;
  }
  promise.Resolve(icon);
}

}  // namespace

v8::Local<v8::Promise> App::GetFileIcon(const base::FilePath& path, binding::CallArguments* args) {
  binding::Promise<gfx::Image> promise(args->isolate());
  v8::Local<v8::Promise> handle = promise.GetHandle();
  base::FilePath normalized = path.NormalizePathSeparators();

  browser::IconSize size = browser::IconSize::kNormal;
  binding::Dictionary options;
  std::string size_name;
  if (args->GetNext(&options) && options.Get(kSizeOption, &size_name)) {
    if (size_name == kSmallSize) size = browser::IconSize::kSmall;
    if (size_name == kLargeSize) size = browser::IconSize::kLarge;
  }

  browser::MainParts* main_parts = browser::MainParts::Get();
  if (!main_parts) {
    promise.RejectWithErrorMessage(kNoIconError);
    return handle;
  }
  browser::IconManager* icons = main_parts->GetIconManager();
  if (gfx::Image* cached = icons->LookupIconFromFilepath(normalized, size, kIconScale)) {
    promise.Resolve(*cached);
    return handle;
  }
  icons->LoadIcon(normalized, size, kIconScale, base::BindOnce(&SettleFileIcon, std::move(promise)),
                  &icon_task_tracker_);
  return handle;
}

}  // namespace api
