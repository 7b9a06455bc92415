// Members of a page shown in other pages and windows and of its inspection: attaching an embedded page,
// commands on its frames, moving it to another page's window, an external front end of its developer tools,
// its native view, heap snapshots of its renderer, its image animation policy, and the pages and frames
// related to it.

#include <fcntl.h>
#include <node_buffer.h>

#include <utility>

#include "engine/base/files/scoped_fd.h"
#include "engine/base/functional/bind.h"
#include "engine/base/task/thread_pool.h"
#include "engine/content/browser/render_frame_host.h"
#include "engine/content/browser/render_widget_host_view.h"
#include "engine/ipc/remote.h"
#include "src/binding/promise.h"
#include "src/browser/page/api/frame_converters.h"
#include "src/browser/page/api/web_page.h"
#include "src/browser/page/api/web_page_texts.h"
#include "src/browser/page/page_preferences.h"
#include "src/browser/window/platform_window_link.h"
#include "src/common/page_ipc/renderer_api.h"

namespace api {
namespace {

// Opened on the file runner: the open may block.
base::ScopedFD OpenSnapshotFile(const base::FilePath& path) {
  return base::ScopedFD(open(path.value().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
}

void SendSnapshotRequest(base::WeakPtr<WebPage> page, binding::Promise<void> promise, base::FilePath path,
                         base::ScopedFD file) {
  // The page went meanwhile: the file is closed, and the promise's context goes with the page's.
  if (!page) return;
  if (!file.is_valid()) {
    promise.RejectWithErrorMessage(page_texts::kSnapshotFileMessage + path.value());
    return;
  }
  content::RenderFrameHost* frame = page->web_contents() ? page->web_contents()->GetPrimaryMainFrame() : nullptr;
  if (!frame) {
    promise.RejectWithErrorMessage(page_texts::kSnapshotNoMainFrameMessage);
    return;
  }
  if (!frame->IsRenderFrameLive()) {
    promise.RejectWithErrorMessage(page_texts::kSnapshotNoRendererMessage);
    return;
  }
  auto renderer = std::make_unique<ipc::Remote<page_ipc::RendererApi>>();
  frame->GetRemoteAssociatedInterfaces().GetInterface(renderer->BindNewPipeAndPassReceiver());
  ipc::Remote<page_ipc::RendererApi>* pipe = renderer.get();
  // The reply keeps the pipe: a pipe that goes drops its reply, which rejects below.
  auto settle = [](std::unique_ptr<ipc::Remote<page_ipc::RendererApi>> /*renderer*/, binding::Promise<void> promise,
                   bool written) {
    if (written) {
      promise.Resolve();
    } else {
      promise.RejectWithErrorMessage(page_texts::kSnapshotFailedMessage);
    }
  };
  (*pipe)->TakeHeapSnapshot(std::move(file), base::BindOnce(settle, std::move(renderer), std::move(promise)));
}

}  // namespace

void WebPage::RunFrameNodeCommand() {
  if (!web_contents()) return;
  const int node_id = web_contents()->GetFocusedFrameTreeNodeId();
  if (node_id < 0) return;
  content::RenderFrameHost* frame = web_contents()->UnsafeFindFrameByFrameTreeNodeId(node_id);
  if (frame) frame->Reload();
}

void WebPage::RunFramePointCommand(int32_t x, int32_t y) {
  content::RenderFrameHost* frame = web_contents() ? web_contents()->GetPrimaryMainFrame() : nullptr;
  if (frame) frame->CopyImageAt(x, y);
}

void WebPage::MoveToWindowOf(WebPage* other) {
  browser::PlatformWindow* window =
      other->web_contents() ? browser::PlatformWindowLink::FromWebContents(other->web_contents()) : nullptr;
  if (window) SetOwnerWindow(window);
  content::RenderWidgetHostView* view = web_contents() ? web_contents()->GetRenderWidgetHostView() : nullptr;
  // The view is shown in its new window at its own size.
  if (view) view->SetBounds(view->GetViewBounds());
}

void WebPage::SetDevToolsPage(WebPage* other) {
  if (devtools_host_ && other->web_contents()) devtools_host_->SetExternalDevToolsWebContents(other->web_contents());
}

v8::Local<v8::Value> WebPage::GetNativeViewHandle(v8::Isolate* isolate) {
  const uint64_t handle = owner_window_ ? reinterpret_cast<uintptr_t>(owner_window_->GetNativeHandle()) : 0;
  char bytes[8];
  for (size_t i = 0; i < sizeof(bytes); ++i) bytes[i] = static_cast<char>(handle >> (8 * i));
  v8::Local<v8::Object> buffer;
  if (!node::Buffer::Copy(isolate, bytes, sizeof(bytes)).ToLocal(&buffer)) return v8::Null(isolate);
  return buffer;
}

v8::Local<v8::Promise> WebPage::TakeHeapSnapshot(v8::Isolate* isolate, const base::FilePath& path) {
  binding::Promise<void> promise(isolate);
  v8::Local<v8::Promise> handle = promise.GetHandle();
  if (!file_task_runner_) file_task_runner_ = base::ThreadPool::CreateSequencedTaskRunner({base::MayBlock()});
  file_task_runner_->PostTaskAndReplyWithResult(
      base::BindOnce(&OpenSnapshotFile, path),
      base::BindOnce(&SendSnapshotRequest, GetWeakPtr(), std::move(promise), path));
  return handle;
}

void WebPage::SetImageAnimationPolicy(const std::string& policy) {
  browser::PagePreferences* preferences =
      web_contents() ? browser::PagePreferences::FromWebContents(web_contents()) : nullptr;
  if (!preferences) return;
  preferences->SetImageAnimationPolicy(policy);
  web_contents()->OnWebPreferencesChanged();
}

v8::Local<v8::Value> WebPage::GetDevToolsPage(v8::Isolate* isolate) {
  if (devtools_page_.IsEmpty()) return v8::Null(isolate);
  return devtools_page_.Get(isolate);
}

v8::Local<v8::Value> WebPage::GetFrameProperty(v8::Isolate* isolate) {
  content::RenderFrameHost* opener = web_contents() ? web_contents()->GetOpener() : nullptr;
  if (!opener) return v8::Null(isolate);
  return binding::ConvertToScript(isolate, opener);
}

}  // namespace api
