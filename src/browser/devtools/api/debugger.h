#pragma once

// A page's debugger (class `Debugger`): scripts drive the page's debugging agent (content::DevToolsAgentHost)
// with protocol commands, as a developer-tools front end would. The page makes it on the first read of its
// `debugger` property and holds its script object for the rest of its own life.
//
//   page.debugger.connect('1.3');
//   const { result } = await page.debugger.sendProtocolCommand('Runtime.evaluate', { expression: '1 + 1' });
//   page.debugger.on('message', (method, params, sessionId) => ...);
//   page.debugger.on('disconnected', (reason) => ...);
//
// Commands are {id, method, params, sessionId} with ids 1, 2, ... over the debugger's whole life (across
// reconnections); each command's promise settles with its reply, matched by id, or is rejected with all the
// others still pending when the connection ends (disconnect, or the agent went with its page). Events come
// without an event object. A debugger destroyed while attached detaches from the agent first.
//
// Main thread only.

#include <v8.h>

#include <cstdint>
#include <map>
#include <string>

#include "engine/base/memory/ref_counted.h"
#include "engine/base/values/values.h"
#include "engine/content/browser/devtools_agent_host.h"
#include "engine/content/browser/web_contents_observer.h"
#include "engine/gin/arguments.h"
#include "engine/gin/handle.h"
#include "engine/gin/object_template_builder.h"
#include "engine/gin/wrappable.h"
#include "src/binding/promise.h"

namespace api {

// The script-visible names and texts (docs/api.md).
inline constexpr char kDebuggerClassName[] = "Debugger";
inline constexpr char kDebuggerMessageEvent[] = "message";
inline constexpr char kDebuggerDisconnectedEvent[] = "disconnected";
inline constexpr char kDebuggerTargetClosedReason[] = "target closed";
inline constexpr char kDebuggerAlreadyAttachedMessage[] = "The debugger is already attached to the target";
inline constexpr char kDebuggerVersionMessage[] = "The requested protocol version is not supported";
inline constexpr char kDebuggerNoTargetMessage[] = "No target is available";
inline constexpr char kDebuggerMethodMissingMessage[] = "The command's method name is missing";
inline constexpr char kDebuggerEmptySessionMessage[] = "An empty session id is not allowed";
inline constexpr char kDebuggerClosedMessage[] = "The target closed while the command was being handled";

class Debugger : public gin::Wrappable<Debugger>,
                 public content::DevToolsAgentHostClient,
                 public content::WebContentsObserver {
 public:
  static gin::WrapperInfo kWrapperInfo;

  // The debugger of `web_contents`, detached; empty when no script object can be made.
  static gin::Handle<Debugger> Create(v8::Isolate* isolate, content::WebContents* web_contents);

  Debugger(const Debugger&) = delete;
  Debugger& operator=(const Debugger&) = delete;
  ~Debugger() override;

  // Script members.
  void Connect(gin::Arguments* args);
  bool IsConnected() const;
  void Disconnect();
  v8::Local<v8::Promise> SendProtocolCommand(gin::Arguments* args);

  // gin::WrappableBase:
  gin::ObjectTemplateBuilder GetObjectTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override { return kDebuggerClassName; }

 private:
  Debugger(v8::Isolate* isolate, content::WebContents* web_contents);

  // content::DevToolsAgentHostClient:
  void DispatchProtocolMessage(content::DevToolsAgentHost* agent, const std::string& message) override;
  void AgentHostClosed(content::DevToolsAgentHost* agent) override;

  // content::WebContentsObserver: the agent follows the page's new frame.
  void RenderFrameHostChanged(content::RenderFrameHost* old_host, content::RenderFrameHost* new_host) override;

  // The connection has ended: every pending command is rejected, in id order, then `disconnected` is emitted.
  void OnConnectionEnded();

  v8::Isolate* const isolate_;
  scoped_refptr<content::DevToolsAgentHost> agent_host_;
  std::map<int32_t, binding::Promise<base::Value::Dict>> pending_commands_;
  int32_t last_command_id_ = 0;
};

}  // namespace api
