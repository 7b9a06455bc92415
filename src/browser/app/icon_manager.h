#pragma once

// The main process's file icons: looked up on the thread pool (file_icon_lookup.h), kept once loaded, and
// handed to the main thread.
//
//   IconManager* icons = MainParts::Get()->GetIconManager();
//   if (gfx::Image* icon = icons->LookupIconFromFilepath(path, IconSize::kNormal, 1.0f)) Use(*icon);
//   else icons->LoadIcon(path, IconSize::kNormal, 1.0f, base::BindOnce(&Use), &tracker_);
//
// A load's reply is dropped when the tracker that asked for it goes first. An icon that could not be found
// comes back empty and is not kept. Main thread only.

#include <map>
#include <tuple>

#include "engine/base/files/file_path.h"
#include "engine/base/functional/callback.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/ui/image.h"

namespace base {
class CancelableTaskTracker;
}

namespace browser {

// 16, 32 and 48 pixels (times the scale).
enum class IconSize { kSmall = 0, kNormal = 1, kLarge = 2 };

class IconManager {
 public:
  using IconRequestCallback = base::OnceCallback<void(gfx::Image)>;

  IconManager();
  IconManager(const IconManager&) = delete;
  IconManager& operator=(const IconManager&) = delete;
  ~IconManager();

  static int PixelsForSize(IconSize size, float scale);

  // The icon kept from an earlier load; null when there is none.
  gfx::Image* LookupIconFromFilepath(const base::FilePath& path, IconSize size, float scale);
  // Loads the icon on the thread pool; `callback` gets it on this thread (empty when none was found).
  void LoadIcon(const base::FilePath& path, IconSize size, float scale, IconRequestCallback callback,
                base::CancelableTaskTracker* tracker);

 private:
  using Key = std::tuple<base::FilePath, IconSize, float>;

  void OnIconLoaded(Key key, IconRequestCallback callback, std::string png);

  std::map<Key, gfx::Image> icons_;
  base::WeakPtrFactory<IconManager> weak_factory_{this};
};

}  // namespace browser
