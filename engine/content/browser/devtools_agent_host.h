#pragma once

// The engine's debugging agents: one per page (made on first request, gone with its page), and agents of shared
// and service workers (the engine runs no workers of its own: tests make them). A client attached to an agent
// speaks a small JSON protocol with it: {id, method, params} in, {id, result} or {id, error: {message}} out, in
// the order the messages came, and events {method, params} when the page navigates.
//
//   scoped_refptr<content::DevToolsAgentHost> agent = content::DevToolsAgentHost::GetOrCreateFor(page);
//   agent->AttachClient(&client);
//   agent->DispatchProtocolMessage(&client, R"({"id":1,"method":"Runtime.evaluate","params":{"expression":"1+1"}})");
//
// A page's agent hands the messages to the agent in the renderer of its main frame, whose methods are
// Runtime.evaluate (in the page's main world), DOM.getNodeForLocation ({x, y}: the block of text there) and
// Page.reload; any other method is answered with the error "'<method>' wasn't found". UI thread only.

#include <memory>
#include <string>
#include <vector>

#include "engine/base/memory/ref_counted.h"
#include "engine/net/url.h"

namespace content {

class DevToolsAgentHost;
class WebContents;

class DevToolsAgentHostClient {
 public:
  virtual ~DevToolsAgentHostClient() = default;
  // A reply or an event, as JSON text.
  virtual void DispatchProtocolMessage(DevToolsAgentHost* agent, const std::string& message) = 0;
  // The agent went (its page was destroyed); the client is detached.
  virtual void AgentHostClosed(DevToolsAgentHost* agent) = 0;
};

class DevToolsAgentHost : public base::RefCounted<DevToolsAgentHost> {
 public:
  static constexpr char kTypePage[] = "page";
  static constexpr char kTypeSharedWorker[] = "shared_worker";
  static constexpr char kTypeServiceWorker[] = "service_worker";

  static scoped_refptr<DevToolsAgentHost> GetOrCreateFor(WebContents* web_contents);
  // Null for an id of no live agent.
  static scoped_refptr<DevToolsAgentHost> GetForId(const std::string& id);
  // Every live agent, oldest first.
  static std::vector<scoped_refptr<DevToolsAgentHost>> GetOrCreateAll();
  // A worker agent; it lives until RemoveWorkersForTesting.
  static scoped_refptr<DevToolsAgentHost> CreateWorkerForTesting(const std::string& type, const net::Url& url);
  static void RemoveWorkersForTesting();
  // Whether a client may ask for the protocol `version` ("1.0" to "1.3"; the protocol is the same in each).
  static bool IsSupportedProtocolVersion(const std::string& version);

  DevToolsAgentHost(const DevToolsAgentHost&) = delete;
  DevToolsAgentHost& operator=(const DevToolsAgentHost&) = delete;

  const std::string& GetId() const { return id_; }
  const std::string& GetType() const { return type_; }
  virtual net::Url GetURL() const = 0;
  // The page of a page's agent; null for workers and once the page went.
  virtual WebContents* GetWebContents() const { return nullptr; }

  void AttachClient(DevToolsAgentHostClient* client);
  // False when `client` was not attached.
  bool DetachClient(DevToolsAgentHostClient* client);
  bool IsAttached() const { return !clients_.empty(); }
  virtual void DispatchProtocolMessage(DevToolsAgentHostClient* client, const std::string& message) = 0;
  // Asks the page's agent for the element at (x, y) of its main frame; the answer reaches every client as the
  // event DOM.inspectNodeRequested.
  virtual void InspectElement(int x, int y) {}
  // Sends `message` (any bytes) to every attached client, as the agent's own message.
  void SendToClientsForTesting(const std::string& message) { SendToAll(message); }
  // A page's agent stops following its page, and follows `web_contents` from then on (its navigation events,
  // the renderer its messages go to). Nothing for workers.
  virtual void DisconnectWebContents() {}
  virtual void ConnectWebContents(WebContents* web_contents) {}

 protected:
  friend class base::RefCounted<DevToolsAgentHost>;

  explicit DevToolsAgentHost(std::string type);
  virtual ~DevToolsAgentHost();

  // Sends `message` to `client` when it is still attached.
  void SendTo(DevToolsAgentHostClient* client, const std::string& message);
  void SendToAll(const std::string& message);
  // Tells the clients that the agent is gone and detaches them.
  void NotifyClosed();

 private:
  const std::string id_;
  const std::string type_;
  std::vector<DevToolsAgentHostClient*> clients_;
};

}  // namespace content
