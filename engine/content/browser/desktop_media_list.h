#pragma once

// The capturable desktop sources of one kind, as the capture code lists them: the screens (the display
// service's displays, in its order) or the windows (every visible top-level window of the system, oldest
// first), each with its media id, a name and a thumbnail of the asked size.
//
//   content::DesktopMediaList windows(content::DesktopMediaList::Type::kWindow);
//   windows.SetThumbnailSize(gfx::Size(150, 100));
//   windows.Update(base::BindOnce(&Capturer::OnListUpdated, weak_ptr));   // in a task, with the list
//
// Nothing here sees the pixels of a window, so thumbnails are drawn from what is known (engine/ui's canvas,
// a PNG of exactly the asked size): a window as its rectangle in its colour, a screen as the desktop with the
// windows on it, each scaled to fit the thumbnail and centred. A window's colour is what its owner said
// (SetWindowCaptureColor), else opaque white. An empty size gives empty thumbnails. Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/functional/callback.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/content/browser/desktop_media_id.h"
#include "engine/ui/gfx/size.h"
#include "engine/ui/image.h"
#include "engine/win/win_types.h"

namespace content {

// What a screen thumbnail shows where no window is.
inline constexpr uint32_t kDesktopThumbnailColor = 0xFF3A3F44;

struct DesktopMediaSource {
  DesktopMediaID id;
  std::u16string name;
  gfx::Image thumbnail;
};

class DesktopMediaList {
 public:
  // The numbers are the engine's list kinds.
  enum class Type { kScreen = 1, kWindow = 2 };

  explicit DesktopMediaList(Type type);
  DesktopMediaList(const DesktopMediaList&) = delete;
  DesktopMediaList& operator=(const DesktopMediaList&) = delete;
  ~DesktopMediaList();

  Type type() const { return type_; }
  void SetThumbnailSize(const gfx::Size& size) { thumbnail_size_ = size; }

  // Lists the sources and draws their thumbnails, then runs `callback` with this list in a task (dropped when
  // the list is gone by then).
  void Update(base::OnceCallback<void(DesktopMediaList*)> callback);

  const std::vector<DesktopMediaSource>& sources() const { return sources_; }

 private:
  void Refresh();
  void Reply(base::OnceCallback<void(DesktopMediaList*)> callback);

  const Type type_;
  gfx::Size thumbnail_size_;
  std::vector<DesktopMediaSource> sources_;
  base::WeakPtrFactory<DesktopMediaList> weak_factory_{this};
};

// The colour a window is drawn in; nullopt forgets it. Windows that go are forgotten with them.
void SetWindowCaptureColor(win::HWND window, std::optional<uint32_t> argb);

// A screen's name in a list: "Screen 1", "Screen 2", ...
std::u16string ScreenSourceName(size_t index);

}  // namespace content
