// The browser client's permission questions (they go to the permission helper of the frame's page) and the dialog of
// a page's file-system picker.

#include <tuple>
#include <utility>

#include "engine/content/browser/render_frame_host.h"
#include "engine/content/browser/web_contents.h"
#include "src/browser/browser_client.h"
#include "src/browser/dialog/file_dialog.h"
#include "src/browser/page/api/web_page.h"
#include "src/browser/permissions/media_capture_devices.h"
#include "src/browser/permissions/media_device_salt.h"
#include "src/browser/permissions/permission_helper.h"
#include "src/browser/session/session_context.h"

namespace browser {

// A frame without a page is refused on the spot: the callback runs with false before this method
// returns. Otherwise the callback moves on to the page's permission helper, which from then on is
// the one to run it.
void BrowserClient::RequestNotificationPermission(content::RenderFrameHost* frame,
                                                  base::OnceCallback<void(bool)> callback) {
  content::WebContents* contents = content::WebContents::FromRenderFrameHost(frame);
  if (!contents) return std::move(callback).Run(false);
  PermissionHelper::GetOrCreate(contents)->RequestPermissionType3(frame, std::move(callback));
}

// Keeps one entry for each device even where access is refused, and blanks only its id and name,
// so a page can still count devices by kind. With two microphones refused and one camera allowed,
// the result is two "audioinput" entries with empty strings, then one "videoinput" entry with its
// salted id and its name.
std::vector<content::MediaDeviceInfo> BrowserClient::EnumerateMediaDevices(content::RenderFrameHost* frame) {
  std::vector<content::MediaDeviceInfo> listed;
  content::WebContents* contents = content::WebContents::FromRenderFrameHost(frame);
  // A frame without a page and a context that yields no profile both end in an empty list. The
  // test of `contents` has to come first, since the context is read through it.
  SessionContext* profile = contents ? SessionContext::FromBrowserContext(contents->GetBrowserContext()) : nullptr;
  if (!profile) return listed;
  const std::string salt = GetMediaDeviceIdSalt(profile);
  const net::Origin& origin = frame->GetLastCommittedOrigin();
  PermissionHelper* helper = PermissionHelper::GetOrCreate(contents);
  const MediaCaptureDevices* devices = MediaCaptureDevices::Get();
  // The tuples hold pointers to the registry's lists, so no list is copied, and their order puts
  // audio devices ahead of video devices in the result.
  for (const auto& [kind, type, list] :
       {std::tuple{"audioinput", content::MediaStreamType::kDeviceAudioCapture, &devices->audio_capture_devices()},
        std::tuple{"videoinput", content::MediaStreamType::kDeviceVideoCapture, &devices->video_capture_devices()}}) {
    // Asked once for each kind, outside the inner loop, so the devices of one kind are all named
    // or all blanked.
    const bool allowed = helper->CheckMediaAccessPermission(origin, type);
    for (const content::MediaStreamDevice& device : *list) {
      listed.push_back({kind, allowed ? MediaDeviceIdFor(salt, origin, device.id) : std::string(),
                        allowed ? device.name : std::string()});
    }
  }
  return listed;
}

// An empty optional covers a frame without a page, a page without a window and a dialog call that
// returns false. A save returns exactly one path and ignores `multiple`.
std::optional<std::vector<base::FilePath>> BrowserClient::RunFileSystemPicker(content::RenderFrameHost* frame,
                                                                              content::FileSystemPickerKind kind,
                                                                              const base::FilePath& starting_directory,
                                                                              bool multiple) {
  api::WebPage* page = api::WebPage::FromEngineContents(content::WebContents::FromRenderFrameHost(frame));
  if (!page || !page->owner_window()) return std::nullopt;
  api::DialogSettings settings;
  settings.parent_window = page->owner_window();
  settings.default_path = starting_directory;
  std::vector<base::FilePath> paths;
  if (kind == content::FileSystemPickerKind::kSaveFile) {
    base::FilePath path;
    if (!file_dialog::ShowSaveDialogSync(settings, &path)) return std::nullopt;
    paths.push_back(path);
    return paths;
  }
  // The flags add up: a directory picker with `multiple` asks for both properties, and a plain
  // single-file picker leaves the settings' initial properties as they are.
  if (kind == content::FileSystemPickerKind::kDirectory) settings.properties |= file_dialog::kOpenDirectory;
  if (multiple) settings.properties |= file_dialog::kOpenMultiple;
  if (!file_dialog::ShowOpenDialogSync(settings, &paths)) return std::nullopt;
  return paths;
}

}  // namespace browser
