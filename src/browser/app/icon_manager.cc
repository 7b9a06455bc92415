/*
 * Loads file icons as PNG bytes on the thread pool and turns them into images on the calling
 * thread, where successful ones are kept in a map. The key is path, size and scale together, so
 * each combination is loaded and kept separately. LoadIcon does not consult the map; callers try
 * the lookup first.
 */
#include "src/browser/app/icon_manager.h"

#include <cmath>
#include <string>

#include "engine/base/files/file_util.h"
#include "engine/base/functional/bind.h"
#include "engine/base/memory/ref_counted_memory.h"
#include "engine/base/task/cancelable_task_tracker.h"
#include "engine/ui/gfx/png_codec.h"
#include "src/browser/app/file_icon_lookup.h"

namespace browser {

namespace {

// Theme icons are small; this bounds a broken file.
constexpr size_t kMaxIconFile = 4 << 20;

// The PNG bytes of the file's icon; empty when none was found or it does not decode.
std::string LoadIconBytes(const base::FilePath& path, int pixels) {
  base::FilePath icon = FindThemeIcon(IconNamesForMimeType(MimeTypeForFile(path)), pixels);
  std::string png;
  if (icon.empty() || !base::ReadFileToStringWithMaxSize(icon, &png, kMaxIconFile)) return std::string();
  // Decoded only as a check; the bytes themselves travel back to the reply.
  if (!gfx::PngCodec::Decode(reinterpret_cast<const uint8_t*>(png.data()), png.size())) return std::string();
  return png;
}

}  // namespace

IconManager::IconManager() = default;
IconManager::~IconManager() = default;

// static
int IconManager::PixelsForSize(IconSize size, float scale) {
  int pixels = size == IconSize::kSmall ? 16 : size == IconSize::kLarge ? 48 : 32;
  // Rounds to the nearest pixel: 16 at scale 1.1 is 17.6, giving 18.
  return static_cast<int>(std::lround(pixels * scale));
}

gfx::Image* IconManager::LookupIconFromFilepath(const base::FilePath& path, IconSize size, float scale) {
  auto found = icons_.find(Key(path, size, scale));
  // Points into the map: later loads of other icons leave it valid, while reloading the same key
  // replaces the image behind it.
  return found == icons_.end() ? nullptr : &found->second;
}

void IconManager::LoadIcon(const base::FilePath& path, IconSize size, float scale, IconRequestCallback callback,
                           base::CancelableTaskTracker* tracker) {
  // The pool task uses no member of the manager. The weak pointer drops the reply, callback
  // included, if the manager is gone by then.
  tracker->PostTaskAndReplyWithResult({base::MayBlock()},
                                      base::BindOnce(&LoadIconBytes, path, PixelsForSize(size, scale)),
                                      base::BindOnce(&IconManager::OnIconLoaded, weak_factory_.GetWeakPtr(),
                                                     Key(path, size, scale), std::move(callback)));
}

void IconManager::OnIconLoaded(Key key, IconRequestCallback callback, std::string png) {
  gfx::Image image;
  if (!png.empty()) {
    image = gfx::Image::CreateFrom1xPNGBytes(base::MakeRefCounted<base::RefCountedBytes>(png));
    icons_[key] = image;
  }
  // Runs last, after the icon is stored, so the callback can already look it up.
  std::move(callback).Run(image);
}

}  // namespace browser
