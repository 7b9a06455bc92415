// The renderer's permission questions: the browser client decides notifications and lists the capture devices,
// the frame's browsing context answers status queries, and the renderer's file-system host keeps its handles.

#include <utility>

#include "engine/content/browser/browser_context.h"
#include "engine/content/browser/content_browser_client.h"
#include "engine/content/browser/file_system_access_host.h"
#include "engine/content/browser/permission_controller_delegate.h"
#include "engine/content/browser/render_frame_host_impl.h"
#include "engine/content/browser/renderer_host_dispatcher.h"
#include "engine/content/browser/web_contents_impl.h"
#include "engine/content/common/content_client.h"

namespace content {
namespace {

// Answers a renderer's questions about notifications, permission status, capture devices and files
// by handing each to the browser-side object that can decide it. Every handler first looks up the
// frame with FrameOrBadMessage; a null frame means the renderer is already being ended, so the
// handler returns and leaves the reply unrun. Past that check, the reply is either run on the spot
// or moved into the object that will answer. Enum values arrive as plain integers and are
// range-checked before they are cast.
ContentBrowserClient* BrowserClient() { return GetContentClient() ? GetContentClient()->browser() : nullptr; }

}  // namespace

void RendererHostDispatcher::RequestNotificationPermission(int32_t routing_id, base::OnceCallback<void(bool)> reply) {
  RenderFrameHostImpl* frame = FrameOrBadMessage(routing_id, "RequestNotificationPermission");
  if (!frame) return;
  ContentBrowserClient* client = BrowserClient();
  // Without a browser client nobody can grant the request, so the page hears a refusal instead of
  // waiting.
  if (!client) return std::move(reply).Run(false);
  client->RequestNotificationPermission(frame, std::move(reply));
}

void RendererHostDispatcher::QueryPermission(int32_t routing_id, int32_t type,
                                             base::OnceCallback<void(int32_t)> reply) {
  RenderFrameHostImpl* frame = FrameOrBadMessage(routing_id, "QueryPermission");
  if (!frame) return;
  // Valid types run from 1 to kMaxValue, so 0 and negative numbers are answered as denied. Unlike
  // an unknown picker kind below, an unknown type does not end the renderer.
  if (type < 1 || type > static_cast<int32_t>(PermissionType::kMaxValue)) {
    return std::move(reply).Run(static_cast<int32_t>(PermissionStatus::kDenied));
  }
  // Either the browser context or its delegate may be null; both cases leave this pointer null and
  // give denied below.
  PermissionControllerDelegate* permissions =
      frame->page()->GetBrowserContext() ? frame->page()->GetBrowserContext()->GetPermissionControllerDelegate()
                                         : nullptr;
  const PermissionStatus status =
      permissions ? permissions->GetPermissionStatusForCurrentDocument(static_cast<PermissionType>(type), frame)
                  : PermissionStatus::kDenied;
  std::move(reply).Run(static_cast<int32_t>(status));
}

void RendererHostDispatcher::EnumerateMediaDevices(int32_t routing_id,
                                                   base::OnceCallback<void(std::vector<std::string>)> reply) {
  RenderFrameHostImpl* frame = FrameOrBadMessage(routing_id, "EnumerateMediaDevices");
  if (!frame) return;
  // A flat list of three strings per device, in the order kind, id, label: two devices give six
  // strings, the second starting at index 3. The order is part of the contract with the renderer.
  // With no client the list stays empty.
  std::vector<std::string> fields;
  if (ContentBrowserClient* client = BrowserClient()) {
    for (MediaDeviceInfo& device : client->EnumerateMediaDevices(frame)) {
      fields.push_back(std::move(device.kind));
      fields.push_back(std::move(device.device_id));
      fields.push_back(std::move(device.label));
    }
  }
  std::move(reply).Run(std::move(fields));
}

FileSystemAccessHost& RendererHostDispatcher::file_system_access() {
  // One host serves all frames of this renderer, so a handle given out by the picker can be found
  // by later permission and child requests.
  if (!file_system_access_) file_system_access_ = std::make_unique<FileSystemAccessHost>();
  return *file_system_access_;
}

void RendererHostDispatcher::ShowFileSystemPicker(
    int32_t routing_id, int32_t kind, std::string id, bool multiple,
    base::OnceCallback<void(bool, std::vector<int32_t>, std::vector<std::string>)> reply) {
  RenderFrameHostImpl* frame = FrameOrBadMessage(routing_id, "ShowFileSystemPicker");
  if (!frame) return;
  if (kind < 0 || kind > static_cast<int32_t>(FileSystemPickerKind::kDirectory)) {
    // The receiver is closed before the process is reported, so no further notice from this
    // renderer is dispatched here.
    receiver_.reset();
    process_->ReceivedBadMessage("ShowFileSystemPicker of no kind");
    return;
  }
  file_system_access().ShowPicker(
      frame, static_cast<FileSystemPickerKind>(kind), id, multiple,
      base::BindOnce(
          [](base::OnceCallback<void(bool, std::vector<int32_t>, std::vector<std::string>)> reply,
             std::optional<std::vector<FileSystemAccessHost::Entry>> entries) {
            std::vector<int32_t> handles;
            std::vector<std::string> names;
            // A missing result becomes an empty list, so the loop needs no separate case. The two
            // vectors stay parallel: handles[i] belongs to names[i].
            for (FileSystemAccessHost::Entry& entry : entries.value_or(std::vector<FileSystemAccessHost::Entry>())) {
              handles.push_back(entry.handle);
              names.push_back(std::move(entry.name));
            }
            // The flag tells a missing result, sent as false with two empty lists, from a result
            // that holds no entries.
            std::move(reply).Run(entries.has_value(), std::move(handles), std::move(names));
          },
          std::move(reply)));
}

void RendererHostDispatcher::FileSystemPermission(int32_t routing_id, int32_t handle, bool write, bool request,
                                                  base::OnceCallback<void(int32_t)> reply) {
  if (RenderFrameHostImpl* frame = FrameOrBadMessage(routing_id, "FileSystemPermission")) {
    file_system_access().Permission(frame, handle, write, request, std::move(reply));
  }
}

void RendererHostDispatcher::GetFileSystemChild(int32_t routing_id, int32_t directory_handle, std::string name,
                                                bool directory, base::OnceCallback<void(int32_t, int32_t)> reply) {
  RenderFrameHostImpl* frame = FrameOrBadMessage(routing_id, "GetFileSystemChild");
  if (!frame) return;
  // GetChild fills this in before it returns, so the reply can run at once. The handle is sent
  // whatever the result, and the result says how to read it.
  FileSystemAccessHost::Entry entry;
  const FileSystemAccessHost::ChildResult result =
      file_system_access().GetChild(frame, directory_handle, name, directory, &entry);
  std::move(reply).Run(static_cast<int32_t>(result), entry.handle);
}

}  // namespace content
