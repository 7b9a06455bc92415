#pragma once

// Test builds only. What a page tells its observers and its delegate, one line of text per call, in order:
// the call's name, "main" or "child" for the frame it names, then its arguments (a file URL by its file
// name). The log answers dialogs as it was told (by default accepted, with the default text), keeps the pages
// window.open makes (observing each; their lines start with "opened "), and closes nothing itself.
//
//   content::PageEventLog log(page.get());
//   page->GetController().LoadURLWithParams(...);
//   log.RunUntil("DidStopLoading");

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/functional/callback.h"
#include "engine/base/strings/utf_string_conversions.h"
#include "engine/base/task/run_loop.h"
#include "engine/content/browser/javascript_dialog_manager.h"
#include "engine/content/browser/navigation_handle.h"
#include "engine/content/browser/render_frame_host.h"
#include "engine/content/browser/web_contents.h"
#include "engine/content/browser/web_contents_delegate.h"
#include "engine/content/browser/web_contents_observer.h"

namespace content {

class PageEventLog : public WebContentsObserver, public WebContentsDelegate, public JavaScriptDialogManager {
 public:
  // `parent` (may be null) gets this log's lines, each with `prefix` in front.
  explicit PageEventLog(WebContents* page, PageEventLog* parent = nullptr, std::string prefix = std::string())
      : WebContentsObserver(page), parent_(parent), prefix_(std::move(prefix)) {
    if (page) page->SetDelegate(this);
  }
  ~PageEventLog() override {
    if (web_contents() && web_contents()->GetDelegate() == this) web_contents()->SetDelegate(nullptr);
  }

  static std::string Short(const net::Url& url) {
    return url.SchemeIsFile() ? url.path().substr(url.path().rfind('/') + 1) : url.spec();
  }
  static std::string Frame(RenderFrameHost* frame) {
    if (!frame) return "none";
    return frame->GetParent() ? "child" : "main";
  }
  static std::string Navigation(NavigationHandle* handle) {
    return std::string(handle->IsInMainFrame() ? "main" : "child") + " " + Short(handle->GetURL());
  }

  // WebContentsObserver:
  void RenderFrameCreated(RenderFrameHost* frame) override { Add("RenderFrameCreated " + Frame(frame)); }
  void RenderFrameDeleted(RenderFrameHost* frame) override { Add("RenderFrameDeleted " + Frame(frame)); }
  void RenderFrameHostChanged(RenderFrameHost* old_host, RenderFrameHost* new_host) override {
    Add(std::string("RenderFrameHostChanged ") + (old_host ? "old" : "none") + " " + Frame(new_host));
  }
  void FrameDeleted(int) override { Add("FrameDeleted"); }
  void RenderViewDeleted(RenderViewHost*) override { Add("RenderViewDeleted"); }
  void PrimaryMainFrameRenderProcessGone(base::TerminationStatus status) override {
    Add("PrimaryMainFrameRenderProcessGone " + std::to_string(status));
  }
  void DidStartLoading() override { Add("DidStartLoading"); }
  void DidStopLoading() override { Add("DidStopLoading"); }
  void DidStartNavigation(NavigationHandle* handle) override {
    Add("DidStartNavigation " + Navigation(handle) + (handle->IsSameDocument() ? " same-document" : ""));
  }
  void DidRedirectNavigation(NavigationHandle* handle) override { Add("DidRedirectNavigation " + Navigation(handle)); }
  void ReadyToCommitNavigation(NavigationHandle* handle) override {
    Add("ReadyToCommitNavigation " + Navigation(handle));
  }
  void NavigationEntryCommitted(const LoadCommittedDetails& details) override {
    Add(std::string("NavigationEntryCommitted") + (details.is_same_document ? " same-document" : ""));
  }
  void DidFinishNavigation(NavigationHandle* handle) override {
    Add("DidFinishNavigation " + Navigation(handle) + " committed=" + (handle->HasCommitted() ? "1" : "0") +
        " error=" + std::to_string(handle->GetNetErrorCode()));
  }
  void DOMContentLoaded(RenderFrameHost* frame) override { Add("DOMContentLoaded " + Frame(frame)); }
  void DidFinishLoad(RenderFrameHost* frame, const net::Url&) override { Add("DidFinishLoad " + Frame(frame)); }
  void TitleWasSet(NavigationEntry*) override { Add("TitleWasSet"); }
  void BeforeUnloadDialogCancelled() override { Add("BeforeUnloadDialogCancelled"); }
  void OnRendererUnresponsive(RenderProcessHost*) override { Add("RendererUnresponsive"); }
  void OnRendererResponsive(RenderProcessHost*) override { Add("RendererResponsive"); }
  void WebContentsDestroyed() override { Add("WebContentsDestroyed"); }

  // WebContentsDelegate:
  bool DidAddMessageToConsole(WebContents*, RenderFrameHost* frame, ConsoleMessageLevel level,
                              const std::u16string& message, int32_t line, const std::u16string& source) override {
    Add("Console " + Frame(frame) + " " + std::to_string(static_cast<int>(level)) + " " + base::UTF16ToUTF8(message) +
        " " + std::to_string(line) + " " + Short(net::Url(base::UTF16ToUTF8(source))));
    return true;
  }
  void BeforeUnloadFired(WebContents*, bool proceed, bool* proceed_to_fire_unload) override {
    Add(std::string("BeforeUnloadFired ") + (proceed ? "1" : "0"));
    *proceed_to_fire_unload = proceed;
  }
  void CloseContents(WebContents*) override { Add("CloseContents"); }
  gfx::Rect GetContentsBounds(WebContents*) override { return window_bounds; }
  void SetContentsBounds(WebContents*, const gfx::Rect& bounds) override {
    Add("SetContentsBounds " + bounds.ToString());
    window_bounds = bounds;
  }
  bool IsWebContentsCreationOverridden(RenderFrameHost* opener, const net::Url& target_url,
                                       const std::string& frame_name, const WindowFeatures&, WindowOpenDisposition,
                                       const Referrer&, const scoped_refptr<net::ResourceRequestBody>&) override {
    Add("IsWebContentsCreationOverridden " + Frame(opener) + " " + Short(target_url) + " " + frame_name);
    return refuse_new_pages;
  }
  void WebContentsCreated(WebContents*, RenderFrameHost*, const std::string&, const net::Url& target_url,
                          WebContents*) override {
    Add("WebContentsCreated " + Short(target_url));
  }
  void AddNewContents(WebContents*, std::unique_ptr<WebContents> new_contents, const net::Url& target_url,
                      WindowOpenDisposition disposition, const WindowFeatures&, bool user_gesture, bool*) override {
    Add("AddNewContents " + Short(target_url) + " " + std::to_string(static_cast<int>(disposition)));
    opened_logs.push_back(std::make_unique<PageEventLog>(new_contents.get(), this, "opened "));
    opened_pages.push_back(std::move(new_contents));
  }
  JavaScriptDialogManager* GetJavaScriptDialogManager(WebContents*) override { return this; }

  // JavaScriptDialogManager:
  void RunJavaScriptDialog(WebContents*, RenderFrameHost* frame, JavaScriptDialogType type,
                           const std::u16string& message, const std::u16string& default_prompt,
                           DialogClosedCallback callback) override {
    Add("RunJavaScriptDialog " + Frame(frame) + " " + std::to_string(static_cast<int>(type)) + " " +
        base::UTF16ToUTF8(message));
    if (hold_dialogs) {
      held_dialogs.push_back(std::move(callback));
      return;
    }
    std::move(callback).Run(dialog_accept, dialog_text.value_or(default_prompt));
  }
  void RunBeforeUnloadDialog(WebContents*, RenderFrameHost* frame, bool, DialogClosedCallback callback) override {
    Add("RunBeforeUnloadDialog " + Frame(frame));
    std::move(callback).Run(dialog_accept, std::u16string());
  }

  void Add(std::string line) {
    if (parent_) {
      parent_->Add(prefix_ + line);
      return;
    }
    lines.push_back(std::move(line));
    if (quit_ && lines.back() == quit_line_) {
      // More lines may arrive before the loop returns (several messages read at once): the next search starts
      // right after this one, not after them.
      checked_ = lines.size();
      quit_.Run();
      quit_.Reset();
    }
    if (on_line) on_line.Run();
  }
  // Runs the thread's loop until `line` is logged after the last line an earlier RunUntil found.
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
  }
  // True once `line` is logged after the last line an earlier find found; the next search starts after it.
  bool Found(const std::string& line) {
    for (size_t i = checked_; i < lines.size(); ++i) {
      if (lines[i] == line) {
        checked_ = i + 1;
        return true;
      }
    }
    return false;
  }
  void Clear() {
    lines.clear();
    checked_ = 0;
  }

  std::vector<std::string> lines;
  // Runs after each line is added.
  base::RepeatingClosure on_line;
  bool dialog_accept = true;
  std::optional<std::u16string> dialog_text;
  bool hold_dialogs = false;
  std::vector<DialogClosedCallback> held_dialogs;
  bool refuse_new_pages = false;
  // What the page's requests to move or resize its window start from, and what they made of it.
  gfx::Rect window_bounds;
  std::vector<std::unique_ptr<PageEventLog>> opened_logs;
  std::vector<std::unique_ptr<WebContents>> opened_pages;

 private:
  PageEventLog* const parent_;
  const std::string prefix_;
  base::RepeatingClosure quit_;
  std::string quit_line_;
  size_t checked_ = 0;
};

}  // namespace content
