#include "src/browser/test_controls/renderer_ipc_controls.h"

#include <fcntl.h>

#include <map>
#include <string>
#include <utility>

#include "engine/base/files/scoped_fd.h"
#include "engine/base/functional/bind.h"
#include "engine/base/memory/no_destructor.h"
#include "engine/content/browser/global_routing_id.h"
#include "engine/content/browser/render_frame_host.h"
#include "engine/content/browser/render_process_host.h"
#include "engine/content/browser/web_contents.h"
#include "engine/content/test/renderer_test_control_calls.h"
#include "engine/gin/converter.h"
#include "engine/ipc/remote.h"
#include "src/binding/call_arguments.h"
#include "src/binding/promise.h"
#include "src/binding/structured_clone.h"
#include "src/browser/page/api/ipc_reply_channel.h"
#include "src/browser/page/api/web_page.h"
#include "src/common/page_ipc/renderer_api.h"

namespace test_controls {
namespace {

// One pipe per frame, kept while it lives, so that messages keep their order.
std::map<content::GlobalRenderFrameHostId, ipc::Remote<page_ipc::RendererApi>>& Pipes() {
  static base::NoDestructor<std::map<content::GlobalRenderFrameHostId, ipc::Remote<page_ipc::RendererApi>>> pipes;
  return *pipes;
}

// The main frame's pipe of the page `page_id`; null when the page or its renderer frame is gone.
ipc::Remote<page_ipc::RendererApi>* MainFramePipe(int32_t page_id) {
  api::WebPage* page = api::WebPage::FromId(page_id);
  content::WebContents* contents = page ? page->web_contents() : nullptr;
  content::RenderFrameHost* frame = contents ? contents->GetPrimaryMainFrame() : nullptr;
  if (!frame || !frame->IsRenderFrameLive()) return nullptr;
  ipc::Remote<page_ipc::RendererApi>& pipe = Pipes()[frame->GetGlobalId()];
  if (!pipe.is_bound() || !pipe.is_connected()) {
    pipe.reset();
    frame->GetRemoteAssociatedInterfaces().GetInterface(pipe.BindNewPipeAndPassReceiver());
  }
  return &pipe;
}

// sendToPageFrame(pageId, internal, channel, value): whether the message went out.
bool SendToPageFrame(v8::Isolate* isolate, int32_t page_id, bool internal, const std::string& channel,
                     v8::Local<v8::Value> value) {
  ipc::CloneableMessage message;
  if (!binding::SerializeValue(isolate, value, &message)) return false;
  ipc::Remote<page_ipc::RendererApi>* pipe = MainFramePipe(page_id);
  if (!pipe) return false;
  (*pipe)->Message(internal, channel, std::move(message));
  return true;
}

// dropReply(replyChannel): the invoke's or synchronous message's answer goes unrun, so its pipe tells the
// renderer that no reply comes; false for a channel that has answered.
bool DropReply(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  api::IpcReplyChannel* channel = nullptr;
  if (!gin::ConvertFromV8(isolate, value, &channel) || !channel || channel->answered()) return false;
  channel->DropAnswerForTesting();
  return true;
}

// takePageHeapSnapshot(pageId, path): a promise of whether the page's renderer wrote its heap snapshot into
// the file at `path`, made (or emptied) here and handed over open, as the page's snapshot operation does.
v8::Local<v8::Promise> TakePageHeapSnapshot(v8::Isolate* isolate, int32_t page_id, const std::string& path) {
  binding::Promise<bool> promise(isolate);
  v8::Local<v8::Promise> handle = promise.GetHandle();
  ipc::Remote<page_ipc::RendererApi>* pipe = MainFramePipe(page_id);
  base::ScopedFD file(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (!pipe || !file.is_valid()) {
    promise.Resolve(false);
    return handle;
  }
  (*pipe)->TakeHeapSnapshot(
      std::move(file), base::BindOnce([](binding::Promise<bool> promise, bool written) { promise.Resolve(written); },
                                      std::move(promise)));
  return handle;
}

// navigatePageFrame(pageId, routingId, url): the frame of the page's renderer asks to show `url`, as a link
// in it would; false when the page has no live renderer. The frame keeps its routing id and gets a new
// document, so its earlier script contexts are released.
bool NavigatePageFrame(int32_t page_id, int32_t routing_id, const std::string& url) {
  api::WebPage* page = api::WebPage::FromId(page_id);
  content::WebContents* contents = page ? page->web_contents() : nullptr;
  content::RenderProcessHost* process = contents ? contents->GetPrimaryMainFrameProcess() : nullptr;
  if (!process || process->HasExited() || !process->channel()) return false;
  content::ForgeRendererNotice(process, "BeginNavigation", routing_id, url);
  return true;
}

}  // namespace

void AddRendererIpcControls(binding::ModuleExports& members) {
  members.SetMethod("sendToPageFrame", &SendToPageFrame)
      .SetMethod("dropReply", &DropReply)
      .SetMethod("takePageHeapSnapshot", &TakePageHeapSnapshot)
      .SetMethod("navigatePageFrame", &NavigatePageFrame);
}

}  // namespace test_controls
