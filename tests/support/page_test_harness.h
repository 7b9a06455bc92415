#pragma once

// Pages without a renderer child: a stand-in renderer that takes the renderer's control pipe in this process
// and answers each document commit the way a renderer does (committed, title, DOM ready, finished), and a
// log that records a page's observer and delegate calls as text, one line per call.
//
//   testing_support::StandInRenderers renderers;          // every renderer launched meanwhile is a stand-in
//   testing_support::PageLog log(page.get());
//   page->GetController().LoadURLWithParams(...);
//   log.RunUntil("DidStopLoading");

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/strings/utf_string_conversions.h"
#include "engine/base/task/run_loop.h"
#include "engine/content/browser/navigation_handle.h"
#include "engine/content/browser/render_frame_host.h"
#include "engine/content/browser/render_process_host.h"
#include "engine/content/browser/web_contents.h"
#include "engine/content/browser/web_contents_delegate.h"
#include "engine/content/browser/web_contents_observer.h"
#include "engine/content/common/renderer_interfaces.h"
#include "engine/ipc/receiver.h"
#include "engine/ipc/remote.h"

namespace testing_support {

class StandInRenderer : public content::RendererControl {
 public:
  explicit StandInRenderer(ipc::PendingReceiver<content::RendererControl> receiver) {
    receiver_.Bind(std::move(receiver));
  }

  void Init(ipc::PendingRemote<content::RendererHost> host, std::string) override { host_.Bind(std::move(host)); }
  void CreateFrame(int32_t routing_id, int32_t, std::optional<int32_t>, std::optional<int32_t>, std::string,
                   std::string) override {
    calls.push_back("CreateFrame " + std::to_string(routing_id));
  }
  void CommitNavigation(int32_t routing_id, int64_t navigation_id, std::string url, std::string, std::vector<uint8_t>,
                        bool is_error_page) override {
    calls.push_back("CommitNavigation " + std::to_string(routing_id) + " " + url);
    if (!answer_commits) return;
    host_->DidCommitNavigation(routing_id, navigation_id, url);
    if (is_error_page) return;
    host_->TitleChanged(routing_id, u"");
    host_->DOMContentLoaded(routing_id);
    host_->DidFinishLoad(routing_id);
  }
  void DeleteFrame(int32_t routing_id) override { calls.push_back("DeleteFrame " + std::to_string(routing_id)); }
  void UpdateSettings(int32_t, std::string) override {}
  void UpdateRendererPreferences(std::string) override { calls.push_back("UpdateRendererPreferences"); }
  void ExecuteScript(int32_t, int32_t, std::u16string code, bool, bool,
                     base::OnceCallback<void(bool, std::string)> reply) override {
    if (hold_executions) {
      held_executions.push_back(std::move(reply));
      return;
    }
    // The stand-in knows one script.
    if (code == u"1+1") {
      std::move(reply).Run(false, "2");
    } else {
      std::move(reply).Run(true, "");
    }
  }
  void DispatchBeforeUnload(int32_t, base::OnceCallback<void(bool)> reply) override { std::move(reply).Run(true); }

  content::RendererHost* host() { return host_.get(); }

  bool answer_commits = true;
  bool hold_executions = false;
  std::vector<base::OnceCallback<void(bool, std::string)>> held_executions;
  std::vector<std::string> calls;

 private:
  ipc::Receiver<content::RendererControl> receiver_{this};
  ipc::Remote<content::RendererHost> host_;
};

// While it lives, every renderer host launches a stand-in instead of a child.
class StandInRenderers {
 public:
  StandInRenderers() {
    content::RenderProcessHost::SetRendererStandInForTesting(base::BindRepeating(
        [](StandInRenderers* self, content::RenderProcessHost* host,
           ipc::PendingReceiver<content::RendererControl> control) {
          self->renderers_.push_back(std::make_unique<StandInRenderer>(std::move(control)));
        },
        this));
  }
  ~StandInRenderers() { content::RenderProcessHost::SetRendererStandInForTesting({}); }

  size_t size() const { return renderers_.size(); }
  StandInRenderer& last() { return *renderers_.back(); }

 private:
  std::vector<std::unique_ptr<StandInRenderer>> renderers_;
};

// One line per observer call: its name, then "main" or "child" for the frame it names, then its arguments.
class PageLog : public content::WebContentsObserver {
 public:
  explicit PageLog(content::WebContents* page) : WebContentsObserver(page) {}

  static std::string Frame(content::RenderFrameHost* frame) {
    if (!frame) return "none";
    return frame->GetParent() ? "child" : "main";
  }
  // A file URL by its file name, any other by its spec.
  static std::string Short(const net::Url& url) {
    return url.SchemeIsFile() ? url.path().substr(url.path().rfind('/') + 1) : url.spec();
  }
  static std::string Navigation(content::NavigationHandle* handle) {
    return std::string(handle->IsInMainFrame() ? "main" : "child") + " " + Short(handle->GetURL());
  }

  void RenderFrameCreated(content::RenderFrameHost* frame) override { Add("RenderFrameCreated " + Frame(frame)); }
  void RenderFrameDeleted(content::RenderFrameHost* frame) override { Add("RenderFrameDeleted " + Frame(frame)); }
  void RenderFrameHostChanged(content::RenderFrameHost* old_host, content::RenderFrameHost* new_host) override {
    Add(std::string("RenderFrameHostChanged ") + (old_host ? "old" : "none") + " " + Frame(new_host));
  }
  void FrameDeleted(int) override { Add("FrameDeleted"); }
  void RenderViewDeleted(content::RenderViewHost*) override { Add("RenderViewDeleted"); }
  void PrimaryMainFrameRenderProcessGone(base::TerminationStatus status) override {
    Add("PrimaryMainFrameRenderProcessGone " + std::to_string(status));
  }
  void DidStartLoading() override { Add("DidStartLoading"); }
  void DidStopLoading() override { Add("DidStopLoading"); }
  void DidStartNavigation(content::NavigationHandle* handle) override {
    Add("DidStartNavigation " + Navigation(handle) + (handle->IsSameDocument() ? " same-document" : ""));
  }
  void DidRedirectNavigation(content::NavigationHandle* handle) override {
    Add("DidRedirectNavigation " + Navigation(handle));
  }
  void ReadyToCommitNavigation(content::NavigationHandle* handle) override {
    Add("ReadyToCommitNavigation " + Navigation(handle));
  }
  void NavigationEntryCommitted(const content::LoadCommittedDetails& details) override {
    Add(std::string("NavigationEntryCommitted") + (details.is_same_document ? " same-document" : ""));
  }
  void DidFinishNavigation(content::NavigationHandle* handle) override {
    Add("DidFinishNavigation " + Navigation(handle) + " committed=" + (handle->HasCommitted() ? "1" : "0") +
        " error=" + std::to_string(handle->GetNetErrorCode()));
  }
  void DOMContentLoaded(content::RenderFrameHost* frame) override { Add("DOMContentLoaded " + Frame(frame)); }
  void DidFinishLoad(content::RenderFrameHost* frame, const net::Url&) override {
    Add("DidFinishLoad " + Frame(frame));
  }
  void TitleWasSet(content::NavigationEntry*) override { Add("TitleWasSet"); }
  void WebContentsDestroyed() override { Add("WebContentsDestroyed"); }

  void Add(std::string line) {
    lines.push_back(std::move(line));
    if (quit_ && lines.back() == quit_line_) quit_.Run();
  }
  // Runs the thread's loop until `line` is logged (at once when it already was, since the last run).
  void RunUntil(const std::string& line) {
    for (size_t i = checked_; i < lines.size(); ++i) {
      if (lines[i] == line) {
        checked_ = i + 1;
        return;
      }
    }
    base::RunLoop run_loop;
    quit_ = run_loop.QuitClosure();
    quit_line_ = line;
    run_loop.Run();
    quit_.Reset();
    checked_ = lines.size();
  }

  std::vector<std::string> lines;

 private:
  base::RepeatingClosure quit_;
  std::string quit_line_;
  size_t checked_ = 0;
};

}  // namespace testing_support
