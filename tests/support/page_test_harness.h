#pragma once

// Pages without a renderer child: a stand-in renderer that takes the renderer's control pipe in this process
// and answers each document commit the way a renderer does (committed, title, DOM ready, finished); the log of
// a page's observer and delegate calls is the engine's (engine/content/test/page_event_log.h).
//
//   testing_support::StandInRenderers renderers;          // every renderer launched meanwhile is a stand-in
//   testing_support::PageLog log(page.get());
//   page->GetController().LoadURLWithParams(...);
//   log.RunUntil("DidStopLoading");

#include <algorithm>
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
#include "engine/content/test/page_event_log.h"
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
    if (on_commit) {
      on_commit.Run(routing_id, navigation_id, url, is_error_page);
      return;
    }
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
  void DispatchBeforeUnload(int32_t, base::OnceCallback<void(bool)> reply) override {
    if (before_unload) {
      before_unload.Run(std::move(reply));
      return;
    }
    std::move(reply).Run(true);
  }
  void GetDocumentContent(int32_t, base::OnceCallback<void(std::string)> reply) override {
    std::move(reply).Run(document_content_json);
  }
  // The stand-in's agent knows no method.
  void DispatchAgentMessage(int32_t, std::string, base::OnceCallback<void(std::string)> reply) override {
    std::move(reply).Run(R"({"id":0,"error":{"message":"no agent"}})");
  }
  // Keys: none is handled unless `handled_keys` names it; with `hold_keys` none is answered until a test
  // answers it from `held_keys`. Text: `find_matches` per search.
  void DispatchMouseEvent(int32_t, std::string, double, double, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
  void DispatchKeyEvent(int32_t, std::string type, std::string key, std::string, int32_t,
                        base::OnceCallback<void(bool)> reply) override {
    calls.push_back("DispatchKeyEvent " + type + " " + key);
    if (hold_keys) {
      held_keys.push_back(std::move(reply));
      return;
    }
    std::move(reply).Run(std::find(handled_keys.begin(), handled_keys.end(), key) != handled_keys.end());
  }
  void FindText(int32_t, std::u16string, bool, base::OnceCallback<void(int32_t)> reply) override {
    std::move(reply).Run(find_matches);
  }
  void CrashProcess(int32_t exit_code) override { calls.push_back("CrashProcess " + std::to_string(exit_code)); }
  void CommitSameDocumentNavigation(int32_t routing_id, std::string url) override {
    calls.push_back("CommitSameDocumentNavigation " + std::to_string(routing_id) + " " + url);
  }
  void UpdateVisualProperties(int32_t routing_id, bool is_fullscreen, int32_t /*width*/, int32_t /*height*/,
                              double /*device_scale*/) override {
    calls.push_back("UpdateVisualProperties " + std::to_string(routing_id) + (is_fullscreen ? " full" : " normal"));
  }
  // Kept apart from `calls`: every show and hide of a page sends one.
  void SetPageHidden(int32_t routing_id, bool hidden) override {
    visibility_calls.push_back(std::to_string(routing_id) + (hidden ? " hidden" : " shown"));
  }
  void SerializeDocument(int32_t, std::vector<std::string>, std::vector<std::string>,
                         base::OnceCallback<void(std::string)> reply) override {
    std::move(reply).Run(document_html);
  }
  void ListDocumentResources(int32_t, base::OnceCallback<void(std::vector<std::string>)> reply) override {
    std::move(reply).Run({});
  }

  content::RendererHost* host() { return host_.get(); }

  bool answer_commits = true;
  // When set, plays the renderer's side of a before-unload request instead of answering "go" at once.
  base::RepeatingCallback<void(base::OnceCallback<void(bool)> reply)> before_unload;
  // When set, plays the renderer's side of each commit instead of the answer above.
  base::RepeatingCallback<void(int32_t routing_id, int64_t navigation_id, const std::string& url, bool error_page)>
      on_commit;
  // What every frame's document shows (engine/content/common/document_content_json.h); "" for nothing.
  std::string document_content_json;
  // Every frame's document as HTML text.
  std::string document_html;
  bool hold_executions = false;
  std::vector<std::string> handled_keys;
  bool hold_keys = false;
  std::vector<base::OnceCallback<void(bool)>> held_keys;
  int32_t find_matches = 0;
  std::vector<base::OnceCallback<void(bool, std::string)>> held_executions;
  std::vector<std::string> calls;
  std::vector<std::string> visibility_calls;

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
          if (self->set_up_next_) std::move(self->set_up_next_).Run(self->renderers_.back().get());
        },
        this));
  }
  ~StandInRenderers() { content::RenderProcessHost::SetRendererStandInForTesting({}); }

  size_t size() const { return renderers_.size(); }
  // Runs on the next stand-in made, before the page uses it.
  void SetUpNext(base::RepeatingCallback<void(StandInRenderer*)> set_up) { set_up_next_ = std::move(set_up); }
  StandInRenderer& last() { return *renderers_.back(); }
  // The stand-ins in the order they were made.
  StandInRenderer& at(size_t index) { return *renderers_.at(index); }

 private:
  std::vector<std::unique_ptr<StandInRenderer>> renderers_;
  base::RepeatingCallback<void(StandInRenderer*)> set_up_next_;
};

using PageLog = content::PageEventLog;

}  // namespace testing_support
