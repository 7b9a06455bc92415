#include "src/browser/test_controls/permission_controls.h"

#include <string>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/content/browser/render_frame_host_impl.h"
#include "engine/content/browser/web_contents.h"
#include "src/binding/error_raiser.h"
#include "src/binding/module_exports.h"
#include "src/binding/value_converter.h"
#include "src/browser/page/api/frame_converters.h"
#include "src/browser/permissions/media_capture_devices.h"
#include "src/browser/permissions/permission_helper.h"

namespace test_controls {
namespace {

// refusePagePermission(kind, refused): "fullscreen", "pointerLock", "keyboardLock", "audio" or "video";
// every later request of that kind is refused (or left to the profile's manager again), in every page. False
// for another kind.
bool RefusePagePermission(const std::string& kind, bool refused) {
  struct Kind {
    const char* name;
    content::PermissionType type;
  };
  static constexpr Kind kKinds[] = {
      {"fullscreen", content::PermissionType::kFullscreen},
      {"pointerLock", content::PermissionType::kPointerLockWithOptions},
      {"keyboardLock", content::PermissionType::kKeyboardLockWithOptions},
      {"audio", content::PermissionType::kAudioCapture},
      {"video", content::PermissionType::kVideoCapture},
  };
  for (const Kind& entry : kKinds) {
    if (kind != entry.name) continue;
    browser::PermissionHelper::SetRefusedForTesting(entry.type, refused);
    return true;
  }
  return false;
}

// barFrame(page, url, barred): marks (or frees) every frame of the page whose document has that URL; the
// number of frames marked.
int32_t BarFrame(v8::Isolate* isolate, v8::Local<v8::Value> page_value, std::string url, bool barred) {
  content::WebContents* page = nullptr;
  if (!binding::ConvertFromScript(isolate, page_value, &page) || !page) {
    binding::ErrorRaiser(isolate).ThrowTypeError("not a page");
    return 0;
  }
  int32_t marked = 0;
  page->GetPrimaryMainFrame()->ForEachRenderFrameHost(base::BindRepeating(
      [](const std::string& url, bool barred, int32_t* marked, content::RenderFrameHost* frame) {
        if (frame->GetLastCommittedURL().spec() != url) return;
        static_cast<content::RenderFrameHostImpl*>(frame)->set_barred(barred);
        ++*marked;
      },
      url, barred, &marked));
  return marked;
}

// setCaptureDevices(kind, devices): the process's "audio" or "video" capture devices from now on, each
// {id, label}, the first the default; false for another kind.
bool SetCaptureDevices(v8::Isolate* isolate, std::string kind, base::Value devices) {
  const bool audio = kind == "audio";
  if (!audio && kind != "video") return false;
  if (!devices.is_list()) {
    binding::ErrorRaiser(isolate).ThrowTypeError("the devices are a list");
    return false;
  }
  std::vector<content::MediaStreamDevice> list;
  for (const base::Value& device : devices.GetList()) {
    const base::Value::Dict* fields = device.GetIfDict();
    const std::string* id = fields ? fields->FindString("id") : nullptr;
    const std::string* label = fields ? fields->FindString("label") : nullptr;
    if (!id || !label) {
      binding::ErrorRaiser(isolate).ThrowTypeError("a device is {id, label}");
      return false;
    }
    list.push_back(
        {audio ? content::MediaStreamType::kDeviceAudioCapture : content::MediaStreamType::kDeviceVideoCapture, *id,
         *label});
  }
  browser::MediaCaptureDevices* registry = browser::MediaCaptureDevices::Get();
  if (audio) {
    registry->SetAudioCaptureDevicesForTesting(std::move(list));
  } else {
    registry->SetVideoCaptureDevicesForTesting(std::move(list));
  }
  return true;
}

}  // namespace

void AddPermissionControls(binding::ModuleExports& members) {
  members.SetMethod("refusePagePermission", &RefusePagePermission)
      .SetMethod("barFrame", &BarFrame)
      .SetMethod("setCaptureDevices", &SetCaptureDevices);
}

}  // namespace test_controls
