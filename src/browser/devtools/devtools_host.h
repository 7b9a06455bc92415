#pragma once

// The host of a page's developer-tools front end. The front end is a page of its own (the DevTools page): a
// managed one the host makes, loading the built-in front end (a fixed document whose "DevToolsAPI" functions
// record each call and report it back as a console message), or an external page someone sets. The host
// attaches the front end to the inspected page's debugging agent, passes the agent's messages to it, and calls
// its functions with JSON arguments (never script text made from them).
//
//   browser::DevToolsHost host(inspected_page, &delegate);
//   host.SetDockState("undocked");
//   host.ShowDevTools(/*activate=*/true);   // the delegate hears DevToolsOpened once the front end is loaded
//   host.CallFrontendFunction("DevToolsAPI", "setInspectedTabId", {base::Value(7)});
//
// The inspected page outlives the host (the page object owns both). UI thread only.

#include <memory>
#include <string>
#include <vector>

#include "engine/base/files/file_path.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/base/values/values.h"
#include "engine/content/browser/devtools_agent_host.h"
#include "engine/content/browser/web_contents.h"
#include "engine/content/browser/web_contents_delegate.h"
#include "engine/content/browser/web_contents_observer.h"

namespace browser {

// The built-in front end: its fixed URL (a data: URL, so nothing else can serve it).
const std::string& FrontEndUrl();
inline constexpr char kFrontEndObject[] = "DevToolsAPI";
// The one dock state that makes the front end undockable.
inline constexpr char kUndockedState[] = "detach";

class DevToolsHost : public content::DevToolsAgentHostClient,
                     public content::WebContentsDelegate,
                     public content::WebContentsObserver {
 public:
  class Delegate {
   public:
    virtual ~Delegate() = default;
    // The front end is loaded and attached.
    virtual void DevToolsOpened() = 0;
    virtual void DevToolsClosed() = 0;
    // The front end's requests for folders and files (an empty path: ask the user).
    virtual void DevToolsAddFileSystem(const std::string& type, const base::FilePath& path) = 0;
    virtual void DevToolsRemoveFileSystem(const base::FilePath& path) = 0;
    virtual void DevToolsRequestFileSystems() = 0;
    virtual void DevToolsSaveToFile(const std::string& url, const std::string& content, bool save_as, bool base64) = 0;
    virtual void DevToolsAppendToFile(const std::string& url, const std::string& content) = 0;
    // Indexing and searching an added folder, and the eye dropper.
    virtual void DevToolsIndexPath(int request_id, const std::string& path, const std::string& excluded_json) = 0;
    virtual void DevToolsStopIndexing(int request_id) = 0;
    virtual void DevToolsSearchInPath(int request_id, const std::string& path, const std::string& query) = 0;
    virtual void DevToolsSetEyeDropperActive(bool active) = 0;
    // The front end asked to reload the inspected page; the front end's page took the input focus.
    virtual void DevToolsReloadPage() = 0;
    virtual void DevToolsFocused() = 0;
  };

  DevToolsHost(content::WebContents* inspected, Delegate* delegate);
  DevToolsHost(const DevToolsHost&) = delete;
  DevToolsHost& operator=(const DevToolsHost&) = delete;
  ~DevToolsHost() override;

  // The inspected page.
  content::WebContents* GetWebContents() const { return inspected_; }
  // The external DevTools page when set, else the managed one; null while there is no front end.
  content::WebContents* GetDevToolsWebContents() const;
  // Stores `web_contents` as the external DevTools page unless a managed one exists.
  void SetExternalDevToolsWebContents(content::WebContents* web_contents);

  void ShowDevTools(bool activate);
  void CloseDevTools();
  bool IsDevToolsViewShowing() const { return managed_ != nullptr; }
  bool IsDevToolsViewFocused() const { return managed_ != nullptr && focused_; }

  void SetDockState(const std::string& state);
  const std::string& dock_state() const { return dock_state_; }
  bool can_dock() const { return can_dock_; }
  void SetDevToolsTitle(const std::u16string& title) { title_ = title; }
  const std::u16string& GetDevToolsTitle() const { return title_; }

  void AttachToAgentHost(scoped_refptr<content::DevToolsAgentHost> agent);
  content::DevToolsAgentHost* agent() const { return agent_.get(); }
  void InspectElement(int x, int y);

  // Calls `object`.`function`(...arguments) in the DevTools page's main frame, once the front end is loaded;
  // dropped without a DevTools page.
  void CallFrontendFunction(const std::string& object, const std::string& function, std::vector<base::Value> arguments);

  // A request of the front end: addFileSystem(type), removeFileSystem(path), requestFileSystems(),
  // save(url, content, saveAs, base64), append(url, content), indexPath(requestId, path, excludedFoldersJson),
  // stopIndexing(requestId), searchInPath(requestId, path, query), setEyeDropperActive(active),
  // reloadInspectedPage(); false for another name
  // or arguments of other types. The built-in front end sends them as console messages "DevToolsHost [name, args]".
  bool HandleFrontEndRequest(const std::string& method, const base::Value::List& arguments);

  // Each call made, as `object.function(JSON arguments)`, and each the front end reported, in order.
  const std::vector<std::string>& sent_calls() const { return sent_calls_; }
  const std::vector<std::string>& reported_calls() const { return reported_calls_; }

  // content::DevToolsAgentHostClient:
  void DispatchProtocolMessage(content::DevToolsAgentHost* agent, const std::string& message) override;
  void AgentHostClosed(content::DevToolsAgentHost* agent) override;

  // content::WebContentsDelegate (of the managed DevTools page):
  bool DidAddMessageToConsole(content::WebContents* source, content::RenderFrameHost* frame,
                              content::ConsoleMessageLevel level, const std::u16string& message, int32_t line_no,
                              const std::u16string& source_id) override;

  // content::WebContentsObserver (of the managed DevTools page):
  void DidFinishLoad(content::RenderFrameHost* frame, const net::Url& validated_url) override;
  void OnWebContentsFocused(content::RenderWidgetHost* widget) override;
  void OnWebContentsLostFocus(content::RenderWidgetHost* widget) override;

 private:
  void RunFrontendCall(const std::string& code);
  void DetachFromAgent();

  content::WebContents* const inspected_;
  Delegate* const delegate_;
  std::unique_ptr<content::WebContents> managed_;
  content::WebContents* external_ = nullptr;
  bool front_end_ready_ = false;
  bool focused_ = false;
  std::string dock_state_;
  bool can_dock_ = true;
  std::u16string title_;
  scoped_refptr<content::DevToolsAgentHost> agent_;
  // Calls waiting for the front end to load.
  std::vector<std::string> queued_calls_;
  std::vector<std::string> sent_calls_;
  std::vector<std::string> reported_calls_;
  base::WeakPtrFactory<DevToolsHost> weak_factory_{this};
};

}  // namespace browser
