#include "src/browser/permissions/permission_helper.h"

#include <memory>
#include <set>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/memory/no_destructor.h"
#include "engine/base/task/task_runner.h"
#include "engine/content/browser/web_contents.h"

namespace browser {
namespace {

const int kUserDataKey = 0;

std::set<content::PermissionType>& RefusedTypes() {
  static base::NoDestructor<std::set<content::PermissionType>> refused;
  return *refused;
}

bool IsGranted(content::PermissionType type) { return !RefusedTypes().contains(type); }

// The device the simulated system offers for each kind.
constexpr char kMicrophoneName[] = "Default microphone";
constexpr char kCameraName[] = "Default camera";

}  // namespace

// static
PermissionHelper* PermissionHelper::GetOrCreate(content::WebContents* contents) {
  auto* helper = static_cast<PermissionHelper*>(contents->GetUserData(&kUserDataKey));
  if (helper) return helper;
  std::unique_ptr<PermissionHelper> created(new PermissionHelper());
  helper = created.get();
  contents->SetUserData(&kUserDataKey, std::move(created));
  return helper;
}

PermissionHelper::~PermissionHelper() = default;

// static
void PermissionHelper::SetRefusedForTesting(content::PermissionType type, bool refused) {
  if (refused) {
    RefusedTypes().insert(type);
  } else {
    RefusedTypes().erase(type);
  }
}

void PermissionHelper::PostAnswer(content::PermissionType type, Answer answer) {
  base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(base::BindOnce(
      [](base::WeakPtr<PermissionHelper> helper, bool granted, Answer answer) {
        if (helper) std::move(answer).Run(granted);
      },
      weak_factory_.GetWeakPtr(), IsGranted(type), std::move(answer)));
}

void PermissionHelper::RequestPermissionType42(content::RenderFrameHost* /*frame*/, Answer answer) {
  PostAnswer(content::PermissionType::kFullscreen, std::move(answer));
}

void PermissionHelper::RequestPermissionWithTwoFlags(bool /*user_gesture*/, bool /*last_unlocked_by_target*/,
                                                     Answer answer) {
  PostAnswer(content::PermissionType::kPointerLock, std::move(answer));
}

void PermissionHelper::RequestPermissionWithOneFlag(bool /*esc_key_locked*/, Answer answer) {
  PostAnswer(content::PermissionType::kKeyboardLock, std::move(answer));
}

void PermissionHelper::RequestMediaAccessPermission(const content::MediaStreamRequest& request,
                                                    content::MediaResponseCallback callback) {
  const bool audio = request.audio_type != content::MediaStreamType::kNoService;
  const bool video = request.video_type != content::MediaStreamType::kNoService;
  // A request is granted whole or not at all: each kind it asks for must be.
  const bool granted = (!audio || IsGranted(content::PermissionType::kAudioCapture)) &&
                       (!video || IsGranted(content::PermissionType::kVideoCapture));
  std::vector<content::MediaStreamDevice> devices;
  if (granted && audio) devices.push_back({request.audio_type, "audio-0", kMicrophoneName});
  if (granted && video) devices.push_back({request.video_type, "video-0", kCameraName});
  const content::MediaStreamRequestResult result =
      granted ? content::MediaStreamRequestResult::kOk : content::MediaStreamRequestResult::kPermissionDenied;
  base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(base::BindOnce(
      [](base::WeakPtr<PermissionHelper> helper, content::MediaResponseCallback callback,
         std::vector<content::MediaStreamDevice> devices, content::MediaStreamRequestResult result) {
        if (helper) std::move(callback).Run(std::move(devices), result);
      },
      weak_factory_.GetWeakPtr(), std::move(callback), std::move(devices), result));
}

bool PermissionHelper::CheckMediaAccessPermission(const net::Origin& /*security_origin*/,
                                                  content::MediaStreamType type) const {
  switch (type) {
    case content::MediaStreamType::kDeviceAudioCapture:
      return IsGranted(content::PermissionType::kAudioCapture);
    case content::MediaStreamType::kDeviceVideoCapture:
      return IsGranted(content::PermissionType::kVideoCapture);
    case content::MediaStreamType::kNoService:
      return false;
  }
  return false;
}

}  // namespace browser
