/*
 * Runs the developer tools of one inspected page: it opens its own front end or adopts an external
 * page, and links it with the agent and the delegate. Agent messages become script calls in
 * CallFrontendFunction, which wait in queued_calls_ until DidFinishLoad marks the managed page
 * ready. The way back is the console: the built-in page logs prefixed lines, which
 * DidAddMessageToConsole sorts into reports and requests, and HandleFrontEndRequest turns requests
 * into delegate calls. CloseDevTools resets all this, after which ShowDevTools can start again.
 */
#include "src/browser/devtools/devtools_host.h"

#include <utility>

#include "engine/base/functional/callback_helpers.h"
#include "engine/base/logging.h"
#include "engine/base/memory/no_destructor.h"
#include "engine/base/strings/base64.h"
#include "engine/base/strings/utf_string_conversions.h"
#include "engine/base/values/json_reader.h"
#include "engine/base/values/json_writer.h"
#include "engine/content/browser/navigation_controller.h"
#include "engine/content/browser/render_frame_host.h"

namespace browser {

namespace {

// The front end: every "DevToolsAPI" function records its call as a console message "DevToolsAPI [name, args]".
constexpr char kFrontEndDocument[] = R"(<!DOCTYPE html>
<html><head><title>Developer tools</title></head>
<body><p>Developer tools</p>
<script>
(function () {
  const report = (name, args) => console.log('DevToolsAPI ' + JSON.stringify([name, args]));
  window.DevToolsAPI = new Proxy({}, { get: (target, name) => (...args) => report(String(name), args) });
  window.DevToolsHost = new Proxy({}, {
    get: (target, name) => (...args) => console.log('DevToolsHost ' + JSON.stringify([String(name), args])),
  });
})();
</script>
</body></html>
)";

constexpr char kReportPrefix[] = "DevToolsAPI ";
constexpr char kRequestPrefix[] = "DevToolsHost ";

std::string Json(const base::Value& value) {
  std::string json;
  base::JSONWriter::Write(value, &json);
  return json;
}

}  // namespace

const std::string& FrontEndUrl() {
  // Built once and then constant, because the built-in page is recognised by comparing its
  // committed URL with this string.
  static const base::NoDestructor<std::string> url("data:text/html;base64," + base::Base64Encode(kFrontEndDocument));
  return *url;
}

DevToolsHost::DevToolsHost(content::WebContents* inspected, Delegate* delegate)
    : inspected_(inspected), delegate_(delegate) {
  // Later code uses both pointers without testing them, so null stops the process here.
  CHECK(inspected_);
  CHECK(delegate_);
}

DevToolsHost::~DevToolsHost() {
  // The agent and the observer link go before the page, so that its destruction is not reported to
  // a host being torn down. Unlike CloseDevTools, this does not notify the delegate.
  DetachFromAgent();
  Observe(nullptr);
  managed_.reset();
}

content::WebContents* DevToolsHost::GetDevToolsWebContents() const { return external_ ? external_ : managed_.get(); }

void DevToolsHost::SetExternalDevToolsWebContents(content::WebContents* web_contents) {
  // Together with ShowDevTools, which creates a page only when neither exists, this keeps at most
  // one of managed_ and external_ set.
  if (managed_) return;
  external_ = web_contents;
}

void DevToolsHost::ShowDevTools(bool activate) {
  if (external_ && !front_end_ready_) {
    // Someone else's page is the front end: it is shown already, so it is attached and announced at once.
    front_end_ready_ = true;
    AttachToAgentHost(content::DevToolsAgentHost::GetOrCreateFor(inspected_));
    delegate_->DevToolsOpened();
    return;
  }
  if (GetDevToolsWebContents()) {
    // The tools are open already: the page is not loaded again and the agent is not attached
    // again.
    if (activate) focused_ = true;
    return;
  }
  content::WebContents::CreateParams params(inspected_->GetBrowserContext());
  managed_ = content::WebContents::Create(std::move(params));
  // Delegate and observer must be in place before the load starts: requests arrive through the
  // console and readiness through DidFinishLoad, which also makes the DevToolsOpened call.
  managed_->SetDelegate(this);
  Observe(managed_.get());
  front_end_ready_ = false;
  focused_ = activate;
  // May come before the load, since messages the agent sends meanwhile are queued while
  // front_end_ready_ is false.
  AttachToAgentHost(content::DevToolsAgentHost::GetOrCreateFor(inspected_));
  managed_->GetController().LoadURLWithParams(content::NavigationController::LoadURLParams(net::Url(FrontEndUrl())));
}

void DevToolsHost::CloseDevTools() {
  if (!managed_ && !external_) return;
  DetachFromAgent();
  front_end_ready_ = false;
  focused_ = false;
  queued_calls_.clear();
  external_ = nullptr;
  Observe(nullptr);
  // The DevTools page goes here, and its page object with it: a listener of that page's end may end the
  // inspected page, and this host with it.
  base::WeakPtr<DevToolsHost> alive = weak_factory_.GetWeakPtr();
  // Moving the page out leaves managed_ null while it is destroyed, so a nested CloseDevTools
  // returns at its first test.
  std::unique_ptr<content::WebContents> managed = std::move(managed_);
  managed.reset();
  if (alive) delegate_->DevToolsClosed();
}

void DevToolsHost::SetDockState(const std::string& state) {
  if (state == kUndockedState) {
    // dock_state_ keeps the last docked place: "right" followed by kUndockedState leaves "right"
    // with can_dock_ false.
    can_dock_ = false;
    return;
  }
  can_dock_ = true;
  dock_state_ = state;
}

void DevToolsHost::AttachToAgentHost(scoped_refptr<content::DevToolsAgentHost> agent) {
  // Leaving the earlier agent first keeps this host a client of one agent at most; a null agent
  // leaves it detached.
  DetachFromAgent();
  agent_ = std::move(agent);
  if (agent_) agent_->AttachClient(this);
}

void DevToolsHost::InspectElement(int x, int y) {
  if (agent_) agent_->InspectElement(x, y);
}

void DevToolsHost::CallFrontendFunction(const std::string& object, const std::string& function,
                                        std::vector<base::Value> arguments) {
  if (!GetDevToolsWebContents()) return;
  base::Value::List list;
  for (base::Value& argument : arguments) list.Append(std::move(argument));
  const std::string arguments_json = Json(base::Value(std::move(list)));
  // Recorded whether the call runs now or is queued. Object "DevToolsAPI", function "f" and
  // arguments 1 and "a" are recorded as DevToolsAPI.f([1,"a"]) and run as
  // window["DevToolsAPI"]["f"](...[1,"a"]);
  sent_calls_.push_back(object + "." + function + "(" + arguments_json + ")");
  // Names and arguments travel as JSON literals; nothing of them becomes script text.
  const std::string code =
      "window[" + Json(base::Value(object)) + "][" + Json(base::Value(function)) + "](..." + arguments_json + ");";
  // An external page is not waited for, because DidFinishLoad follows only the managed one.
  if (!front_end_ready_ && !external_) {
    queued_calls_.push_back(code);
    return;
  }
  RunFrontendCall(code);
}

void DevToolsHost::RunFrontendCall(const std::string& code) {
  content::WebContents* front_end = GetDevToolsWebContents();
  content::RenderFrameHost* frame = front_end ? front_end->GetPrimaryMainFrame() : nullptr;
  if (!frame) return;
  // World 0 is the page's main world, where the built-in document defines window.DevToolsAPI.
  frame->ExecuteJavaScript(base::UTF8ToUTF16(code), /*world_id=*/0, false, false, base::DoNothing());
}

void DevToolsHost::DispatchProtocolMessage(content::DevToolsAgentHost* agent, const std::string& message) {
  std::vector<base::Value> arguments;
  // The message goes as one string argument, so its JSON is escaped once more and reaches the
  // front end as text.
  arguments.emplace_back(message);
  CallFrontendFunction(kFrontEndObject, "dispatchMessage", std::move(arguments));
}

void DevToolsHost::AgentHostClosed(content::DevToolsAgentHost* agent) {
  // A close reported by an agent already replaced must not drop its successor.
  if (agent_.get() == agent) agent_ = nullptr;
}

bool DevToolsHost::DidAddMessageToConsole(content::WebContents* source, content::RenderFrameHost* frame,
                                          content::ConsoleMessageLevel level, const std::u16string& message,
                                          int32_t line_no, const std::u16string& source_id) {
  // Only the built-in front end reports.
  if (source != managed_.get() || !frame || frame->GetLastCommittedURL().spec() != FrontEndUrl()) return false;
  const std::string text = base::UTF16ToUTF8(message);
  if (text.rfind(kRequestPrefix, 0) == 0) {
    // sizeof counts the terminating null, so 13 characters are cut: DevToolsHost
    // ["save",["a.js","x"]] leaves ["save",["a.js","x"]], which ends in DevToolsSaveToFile("a.js",
    // "x", false, false).
    std::optional<base::Value> request = base::JSONReader::Read(text.substr(sizeof(kRequestPrefix) - 1));
    const base::Value::List* list = request ? request->GetIfList() : nullptr;
    if (list && list->size() == 2 && (*list)[0].is_string() && (*list)[1].is_list()) {
      HandleFrontEndRequest((*list)[0].GetString(), (*list)[1].GetList());
    }
    // A line with the request prefix counts as handled even when it is malformed and nothing was
    // carried out.
    return true;
  }
  if (text.rfind(kReportPrefix, 0) != 0) return false;
  reported_calls_.push_back(text.substr(sizeof(kReportPrefix) - 1));
  return true;
}

void DevToolsHost::DidFinishLoad(content::RenderFrameHost* frame, const net::Url& validated_url) {
  // Subframes and later loads end up here too; only the first finished load of the managed main
  // frame counts.
  if (!managed_ || frame != managed_->GetPrimaryMainFrame() || front_end_ready_) return;
  front_end_ready_ = true;
  // With the flag already set and the queue moved out, a call made during the loop runs directly
  // and does not grow the vector being walked.
  std::vector<std::string> queued = std::move(queued_calls_);
  queued_calls_.clear();
  for (const std::string& code : queued) RunFrontendCall(code);
  delegate_->DevToolsOpened();
}

bool DevToolsHost::HandleFrontEndRequest(const std::string& method, const base::Value::List& arguments) {
  // These readers check index and type, as the arguments come from page script. A missing or
  // mistyped required argument falls through to the final false, while a bad flag reads as false
  // and a bad type for addFileSystem as "".
  auto text = [&](size_t i) -> const std::string* {
    return i < arguments.size() ? arguments[i].GetIfString() : nullptr;
  };
  auto number = [&](size_t i) { return i < arguments.size() ? arguments[i].GetIfInt() : std::nullopt; };
  auto flag = [&](size_t i) { return i < arguments.size() && arguments[i].GetIfBool().value_or(false); };
  if (method == "reloadInspectedPage") {
    delegate_->DevToolsReloadPage();
    return true;
  }
  if (method == "addFileSystem") {
    const std::string* type = text(0);
    delegate_->DevToolsAddFileSystem(type ? *type : std::string(), base::FilePath());
  } else if (method == "removeFileSystem" && text(0)) {
    delegate_->DevToolsRemoveFileSystem(base::FilePath(*text(0)));
  } else if (method == "requestFileSystems") {
    delegate_->DevToolsRequestFileSystems();
  } else if (method == "save" && text(0) && text(1)) {
    delegate_->DevToolsSaveToFile(*text(0), *text(1), flag(2), flag(3));
  } else if (method == "append" && text(0) && text(1)) {
    delegate_->DevToolsAppendToFile(*text(0), *text(1));
  } else if (method == "indexPath" && number(0) && text(1) && text(2)) {
    delegate_->DevToolsIndexPath(*number(0), *text(1), *text(2));
  } else if (method == "stopIndexing" && number(0)) {
    delegate_->DevToolsStopIndexing(*number(0));
  } else if (method == "searchInPath" && number(0) && text(1) && text(2)) {
    delegate_->DevToolsSearchInPath(*number(0), *text(1), *text(2));
  } else if (method == "setEyeDropperActive") {
    delegate_->DevToolsSetEyeDropperActive(flag(0));
  } else {
    return false;
  }
  return true;
}

void DevToolsHost::DetachFromAgent() {
  // Makes repeated calls harmless: closing, attaching and the destructor all come through here,
  // attached or not.
  if (!agent_) return;
  agent_->DetachClient(this);
  agent_ = nullptr;
}

void DevToolsHost::OnWebContentsFocused(content::RenderWidgetHost* /*widget*/) {
  // Set first, so that the delegate already finds the new state if it asks during the call.
  focused_ = true;
  delegate_->DevToolsFocused();
}

void DevToolsHost::OnWebContentsLostFocus(content::RenderWidgetHost* /*widget*/) { focused_ = false; }

}  // namespace browser
