/*
 * Carries the permission questions of one page to the manager of its profile and brings the
 * answers back. Single-permission requests go through ForwardRequest, which applies the test
 * refusals, to AskManager; media requests test the refusals of their own kinds and enter at
 * AskManager. Both paths end in PostAnswer, so a caller is not answered inside its own call, and a
 * media answer then passes through OnMediaAnswer to become a device list. The const checks return
 * their result at once instead. The set of refused types is one for the process, shared by the
 * helpers of all pages.
 */
#include "src/browser/permissions/permission_helper.h"

#include <memory>
#include <set>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/memory/no_destructor.h"
#include "engine/base/task/task_runner.h"
#include "engine/content/browser/browser_context.h"
#include "engine/content/browser/render_frame_host.h"
#include "engine/content/browser/web_contents.h"
#include "src/browser/permissions/media_capture_devices.h"
#include "src/browser/permissions/permission_manager.h"

namespace browser {
namespace {

const int kUserDataKey = 0;

std::set<content::PermissionType>& RefusedTypes() {
  static base::NoDestructor<std::set<content::PermissionType>> refused;
  return *refused;
}

bool IsRefused(content::PermissionType type) { return RefusedTypes().contains(type); }

// The manager of the page's profile; the profile's delegate is always its permission manager.
PermissionManager* ManagerOf(content::WebContents* contents) {
  // A page without a browser context gives null here, and the callers take null as a refusal.
  content::BrowserContext* context = contents->GetBrowserContext();
  return context ? static_cast<PermissionManager*>(context->GetPermissionControllerDelegate()) : nullptr;
}

// An origin as the details' URL texts give it.
std::string OriginUrlText(const net::Origin& origin) {
  // An opaque origin has no scheme and host to print, so its text is the word null. Others get a
  // closing slash, which makes the origin read like the URL of its root path.
  return origin.opaque() ? std::string("null") : origin.Serialize() + "/";
}

// The helper is tested when the task runs, not when it is posted. A page that closes between the
// two takes its helper along, and the answer is then destroyed without being run.
void PostAnswer(base::WeakPtr<PermissionHelper> helper, PermissionHelper::Answer answer, bool granted) {
  base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(base::BindOnce(
      [](base::WeakPtr<PermissionHelper> helper, PermissionHelper::Answer answer, bool granted) {
        if (helper) std::move(answer).Run(granted);
      },
      std::move(helper), std::move(answer), granted));
}

}  // namespace

// static
PermissionHelper* PermissionHelper::GetOrCreate(content::WebContents* contents) {
  auto* helper = static_cast<PermissionHelper*>(contents->GetUserData(&kUserDataKey));
  if (helper) return helper;
  // The constructor is private, so std::make_unique cannot reach it. The raw pointer is read
  // before the move, which leaves `created` empty.
  std::unique_ptr<PermissionHelper> created(new PermissionHelper(contents));
  helper = created.get();
  contents->SetUserData(&kUserDataKey, std::move(created));
  return helper;
}

PermissionHelper::PermissionHelper(content::WebContents* contents) : contents_(contents) {}

PermissionHelper::~PermissionHelper() = default;

// static
void PermissionHelper::SetRefusedForTesting(content::PermissionType type, bool refused) {
  if (refused) {
    RefusedTypes().insert(type);
  } else {
    RefusedTypes().erase(type);
  }
}

void PermissionHelper::ForwardRequest(content::RenderFrameHost* frame, content::PermissionType type, Answer answer,
                                      base::Value::Dict details, bool user_gesture) {
  // The refusal comes before the frame and the manager are looked at, so the application's handler
  // hears nothing of the request.
  if (IsRefused(type)) return PostAnswer(weak_factory_.GetWeakPtr(), std::move(answer), false);
  AskManager(frame, type, std::move(answer), std::move(details), user_gesture);
}

void PermissionHelper::AskManager(content::RenderFrameHost* frame, content::PermissionType type, Answer answer,
                                  base::Value::Dict details, bool user_gesture) {
  PermissionManager* manager = ManagerOf(contents_);
  // The manager accepts requests of no frame and, with no handler, judges them by the URL given.
  // Here a missing frame is a refusal, even when the page is the application's own content.
  if (!frame || !manager) return PostAnswer(weak_factory_.GetWeakPtr(), std::move(answer), false);
  // The manager may run this callback before AskWithDetails returns, as it does for a barred frame
  // or with no handler installed, so the callback only posts the answer. A status other than
  // kGranted becomes false.
  manager->AskWithDetails(
      type, frame, contents_->GetLastCommittedURL(), user_gesture, std::move(details),
      base::BindOnce(
          [](base::WeakPtr<PermissionHelper> helper, Answer answer, content::PermissionStatus status) {
            PostAnswer(std::move(helper), std::move(answer), status == content::PermissionStatus::kGranted);
          },
          weak_factory_.GetWeakPtr(), std::move(answer)));
}

void PermissionHelper::RequestPermissionType3(content::RenderFrameHost* frame, Answer answer) {
  ForwardRequest(frame, content::PermissionType::kNotifications, std::move(answer), base::Value::Dict());
}

void PermissionHelper::RequestPermissionType42(content::RenderFrameHost* frame, Answer answer) {
  ForwardRequest(frame, content::PermissionType::kFullscreen, std::move(answer), base::Value::Dict());
}

void PermissionHelper::RequestPermissionWithTwoFlags(bool /*user_gesture*/, bool /*last_unlocked_by_target*/,
                                                     Answer answer) {
  ForwardRequest(contents_->GetPrimaryMainFrame(), content::PermissionType::kPointerLockWithOptions, std::move(answer),
                 base::Value::Dict());
}

void PermissionHelper::RequestPermissionWithOneFlag(bool /*esc_key_locked*/, Answer answer) {
  ForwardRequest(contents_->GetPrimaryMainFrame(), content::PermissionType::kKeyboardLockWithOptions, std::move(answer),
                 base::Value::Dict());
}

void PermissionHelper::AskOpenExternal(content::RenderFrameHost* frame, Answer answer, bool user_gesture,
                                       const net::Url& url) {
  base::Value::Dict details;
  details.Set("targetUrl", url.spec());
  ForwardRequest(frame, content::PermissionType::kOpenExternal, std::move(answer), std::move(details), user_gesture);
}

// Up to two kinds are asked in one question, listed in the details. A request for neither device
// kind still goes to the manager, with an empty list; if that is granted, OnMediaAnswer reports
// kNotSupported.
void PermissionHelper::RequestMediaAccessPermission(const content::MediaStreamRequest& request,
                                                    content::MediaResponseCallback callback) {
  const bool audio = request.audio_type == content::MediaStreamType::kDeviceAudioCapture;
  const bool video = request.video_type == content::MediaStreamType::kDeviceVideoCapture;
  base::Value::List kinds;
  if (audio) kinds.Append("microphone");
  if (video) kinds.Append("camera");
  base::Value::Dict details;
  details.Set("captureKinds", std::move(kinds));
  details.Set("sourceUrl", OriginUrlText(request.security_origin));
  // A refusal of either kind asked refuses the request, in front of the manager.
  const bool refused = (audio && IsRefused(content::PermissionType::kAudioCapture)) ||
                       (video && IsRefused(content::PermissionType::kVideoCapture));
  content::RenderFrameHost* frame =
      content::RenderFrameHost::FromID(request.render_process_id, request.render_frame_id);
  // Made ahead of the refusal test so that refused and granted requests share one way back: false
  // leads OnMediaAnswer to kPermissionDenied. The request is bound by copy, because the answer
  // comes after this call has returned.
  Answer answer =
      base::BindOnce(&PermissionHelper::OnMediaAnswer, weak_factory_.GetWeakPtr(), request, std::move(callback));
  // The frame that asked went: nothing to grant it.
  if (refused || !frame) return PostAnswer(weak_factory_.GetWeakPtr(), std::move(answer), false);
  // The question is of kAudioCapture even for a camera alone; captureKinds then holds just
  // "camera". ForwardRequest would not do here, since a test refusal of audio would also stop that
  // camera request.
  AskManager(frame, content::PermissionType::kAudioCapture, std::move(answer), std::move(details));
}

void PermissionHelper::OnMediaAnswer(content::MediaStreamRequest request, content::MediaResponseCallback callback,
                                     bool granted) {
  using content::MediaStreamRequestResult;
  using content::MediaStreamType;
  if (!granted) return std::move(callback).Run({}, MediaStreamRequestResult::kPermissionDenied);
  const bool audio = request.audio_type == MediaStreamType::kDeviceAudioCapture;
  const bool video = request.video_type == MediaStreamType::kDeviceVideoCapture;
  if (!audio && !video) return std::move(callback).Run({}, MediaStreamRequestResult::kNotSupported);
  // Each kind asked gets the default device of its list.
  const MediaCaptureDevices* devices = MediaCaptureDevices::Get();
  std::vector<content::MediaStreamDevice> chosen;
  // The microphone comes first, so a request for both yields microphone, then camera. If the
  // camera list is empty, the microphone already chosen is dropped and the caller gets no devices
  // with kNoHardware, not half of what it asked.
  for (const auto& [asked, list] :
       {std::pair{audio, &devices->audio_capture_devices()}, std::pair{video, &devices->video_capture_devices()}}) {
    if (!asked) continue;
    if (list->empty()) return std::move(callback).Run({}, MediaStreamRequestResult::kNoHardware);
    chosen.push_back(list->front());
  }
  std::move(callback).Run(std::move(chosen), MediaStreamRequestResult::kOk);
}

bool PermissionHelper::CheckMediaAccessPermission(const net::Origin& security_origin,
                                                  content::MediaStreamType type) const {
  // A type other than kDeviceAudioCapture is checked as video.
  const content::PermissionType permission = type == content::MediaStreamType::kDeviceAudioCapture
                                                 ? content::PermissionType::kAudioCapture
                                                 : content::PermissionType::kVideoCapture;
  PermissionManager* manager = ManagerOf(contents_);
  if (!manager || IsRefused(permission)) return false;
  base::Value::Dict details;
  details.Set("sourceUrl", OriginUrlText(security_origin));
  // The main frame and the page's URL describe the page, while sourceUrl names the origin that
  // asked; for a subframe of another site the two differ.
  return manager->QueryWithDetails(permission, contents_->GetPrimaryMainFrame(), contents_->GetLastCommittedURL(),
                                   std::move(details));
}

bool PermissionHelper::IsSerialAccessAllowed(const net::Origin& embedding_origin) const {
  PermissionManager* manager = ManagerOf(contents_);
  if (!manager) return false;
  base::Value::Dict details;
  details.Set("sourceUrl", OriginUrlText(embedding_origin));
  return manager->QueryWithDetails(content::PermissionType::kSerial, contents_->GetPrimaryMainFrame(),
                                   contents_->GetLastCommittedURL(), std::move(details));
}

}  // namespace browser
