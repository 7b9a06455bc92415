/*
 * Carries protocol messages between attached clients and the renderer of a page, and keeps a list
 * of the live agents. A client's message enters through DispatchProtocolMessage, takes a slot in
 * Forward and goes to the renderer; the answer returns through OnReply, and Flush sends it once
 * the earlier slots are answered. A page's agent is held by an AgentLink in the page's user data,
 * whose destruction closes the agent and tells its clients. Test workers share the client handling
 * but answer each message with an error.
 */
#include "engine/content/browser/devtools_agent_host.h"

#include <algorithm>
#include <deque>
#include <iterator>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/memory/no_destructor.h"
#include "engine/base/memory/supports_user_data.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/base/uuid.h"
#include "engine/base/values/json_reader.h"
#include "engine/base/values/json_writer.h"
#include "engine/base/values/values.h"
#include "engine/content/browser/navigation_handle.h"
#include "engine/content/browser/render_frame_host_impl.h"
#include "engine/content/browser/render_process_host.h"
#include "engine/content/browser/web_contents.h"
#include "engine/content/browser/web_contents_observer.h"
#include "engine/content/common/renderer_interfaces.h"

namespace content {

namespace {

// The live agents, oldest first; each removes itself when it goes.
std::vector<DevToolsAgentHost*>& LiveAgents() {
  static base::NoDestructor<std::vector<DevToolsAgentHost*>> agents;
  return *agents;
}

// Holds the references that keep test workers alive; the list of live agents has only raw
// pointers.
std::vector<scoped_refptr<DevToolsAgentHost>>& TestWorkers() {
  static base::NoDestructor<std::vector<scoped_refptr<DevToolsAgentHost>>> workers;
  return *workers;
}

std::string ToJson(base::Value::Dict dict) {
  std::string json;
  base::JSONWriter::Write(base::Value(std::move(dict)), &json);
  return json;
}

// For id 7 the reply has the form {"id":7,"error":{"message":"..."}}, which lets the client match
// it to its request.
std::string ErrorReply(int id, const std::string& message) {
  base::Value::Dict error;
  error.Set("message", message);
  base::Value::Dict reply;
  reply.Set("id", id);
  reply.Set("error", std::move(error));
  return ToJson(std::move(reply));
}

class WorkerAgentHost : public DevToolsAgentHost {
 public:
  WorkerAgentHost(std::string type, net::Url url) : DevToolsAgentHost(std::move(type)), url_(std::move(url)) {}

  net::Url GetURL() const override { return url_; }
  void DispatchProtocolMessage(DevToolsAgentHostClient* client, const std::string& message) override {
    std::optional<base::Value> parsed = base::JSONReader::Read(message);
    // Points into parsed, which therefore has to stay alive until the id has been read. Text that
    // is not a JSON dictionary, or has no integer id, is answered with id 0.
    const base::Value::Dict* dict = parsed ? parsed->GetIfDict() : nullptr;
    SendTo(client, ErrorReply(dict ? dict->FindInt("id").value_or(0) : 0, "a worker of the engine runs no script"));
  }

 private:
  ~WorkerAgentHost() override = default;

  const net::Url url_;
};

class PageAgentHost;

// The page's link to its agent, so that the agent goes with the page.
class AgentLink : public base::SupportsUserData::Data {
 public:
  static const int kKey;
  explicit AgentLink(scoped_refptr<PageAgentHost> agent) : agent(std::move(agent)) {}
  ~AgentLink() override;
  scoped_refptr<PageAgentHost> agent;
};
// Only the address serves as the user data key; the value is never read.
const int AgentLink::kKey = 0;

// The agent can outlive its page when someone else holds a reference. web_contents() is then null,
// the URL is empty, and messages are answered with an error.
class PageAgentHost : public DevToolsAgentHost, public WebContentsObserver {
 public:
  explicit PageAgentHost(WebContents* web_contents) : DevToolsAgentHost(kTypePage), WebContentsObserver(web_contents) {}

  net::Url GetURL() const override { return web_contents() ? web_contents()->GetLastCommittedURL() : net::Url(); }
  WebContents* GetWebContents() const override { return web_contents(); }

  void DispatchProtocolMessage(DevToolsAgentHostClient* client, const std::string& message) override {
    std::optional<base::Value> parsed = base::JSONReader::Read(message);
    const base::Value::Dict* dict = parsed ? parsed->GetIfDict() : nullptr;
    std::optional<int> id = dict ? dict->FindInt("id") : std::nullopt;
    const std::string* method = dict ? dict->FindString("method") : nullptr;
    // Even an error found at once goes through the queue, so it cannot overtake replies to earlier
    // messages.
    if (!id || !method) return Queue(client, ErrorReply(id.value_or(0), "a message needs an id and a method"));
    Forward(client, *id, message);
  }

  // Sent with a null client, which makes Flush turn the answer into an event for all clients
  // instead of a reply to one.
  void InspectElement(int x, int y) override {
    base::Value::Dict params;
    params.Set("x", x);
    params.Set("y", y);
    base::Value::Dict request;
    request.Set("id", 0);
    request.Set("method", "DOM.getNodeForLocation");
    request.Set("params", std::move(params));
    Forward(nullptr, 0, ToJson(std::move(request)));
  }

  // Stops watching the page but keeps the clients attached and tells them nothing, unlike Close.
  // Messages that come before the next ConnectWebContents get the "no renderer" error.
  void DisconnectWebContents() override { Observe(nullptr); }
  void ConnectWebContents(WebContents* web_contents) override { Observe(web_contents); }

  void Close() {
    // Let go of the page first, so that clients told of the closing already find the agent without
    // one.
    Observe(nullptr);
    NotifyClosed();
  }

  // WebContentsObserver:
  void DidFinishNavigation(NavigationHandle* handle) override {
    // Subframe navigations and those that never committed leave the page's URL as it was. The
    // event goes straight to the clients and does not wait for replies still in the queue.
    if (!handle->IsInMainFrame() || !handle->HasCommitted()) return;
    base::Value::Dict params;
    params.Set("url", handle->GetURL().spec());
    base::Value::Dict event;
    event.Set("method", "Page.frameNavigated");
    event.Set("params", std::move(params));
    SendToAll(ToJson(std::move(event)));
  }

 private:
  ~PageAgentHost() override = default;

  // One slot per message, answered in the order they came: a reply waits for those before it.
  struct Slot {
    DevToolsAgentHostClient* client;  // null: the agent's own inspect request, answered to every client
    bool answered = false;
    std::string reply;
  };

  void Queue(DevToolsAgentHostClient* client, std::string reply) {
    slots_.push_back({client, true, std::move(reply)});
    Flush();
  }

  void Forward(DevToolsAgentHostClient* client, int id, const std::string& message) {
    RenderFrameHost* frame = web_contents() ? web_contents()->GetPrimaryMainFrame() : nullptr;
    RenderProcessHost* process = frame ? frame->GetProcess() : nullptr;
    RendererControl* renderer = process && frame->IsRenderFrameLive() ? process->renderer() : nullptr;
    if (!renderer) return Queue(client, ErrorReply(id, "the page has no renderer"));
    // The slot is taken before the message is sent, so that a reply finds it however soon it
    // comes.
    slots_.push_back({client, false, std::string()});
    // Slots are numbered for the agent's whole life, since positions in the deque shift as replies
    // leave. With next_slot_ at 5 and two slots already waiting, the new one is 5 + 3 - 1 = 7, and
    // OnReply finds it at 7 - next_slot_.
    const size_t slot = next_slot_ + slots_.size() - 1;
    renderer->DispatchAgentMessage(frame->GetRoutingID(), message,
                                   base::BindOnce(
                                       [](base::WeakPtr<PageAgentHost> agent, size_t slot, std::string reply) {
                                         // The weak pointer lets a reply that arrives after the
                                         // agent has gone be dropped.
                                         if (agent) agent->OnReply(slot, std::move(reply));
                                       },
                                       weak_factory_.GetWeakPtr(), slot));
  }

  void OnReply(size_t slot, std::string reply) {
    // Ignores slots already sent. The first test also keeps the unsigned subtraction from wrapping
    // around.
    if (slot < next_slot_ || slot - next_slot_ >= slots_.size()) return;
    Slot& waiting = slots_[slot - next_slot_];
    waiting.answered = true;
    waiting.reply = std::move(reply);
    Flush();
  }

  // Sends the answered slots at the front and stops at the first that still waits. If the second
  // of three is answered first, nothing goes out; once the first is answered both leave, and the
  // third stays.
  void Flush() {
    // A client may drop the last outside reference while it handles a message, and the loop still
    // needs the members afterwards.
    scoped_refptr<DevToolsAgentHost> keep_alive(this);
    while (!slots_.empty() && slots_.front().answered) {
      // The slot is taken out and counted before anything is sent, so a client that sends a new
      // message from its handler finds the queue consistent and no reply goes out twice.
      Slot slot = std::move(slots_.front());
      slots_.pop_front();
      ++next_slot_;
      if (slot.client) {
        SendTo(slot.client, slot.reply);
        continue;
      }
      std::optional<base::Value> parsed = base::JSONReader::Read(slot.reply);
      const base::Value::Dict* dict = parsed ? parsed->GetIfDict() : nullptr;
      const base::Value::Dict* result = dict ? dict->FindDict("result") : nullptr;
      // A failed inspect request has no client waiting for it, so its answer is dropped.
      if (!result) continue;
      base::Value::Dict event;
      event.Set("method", "DOM.inspectNodeRequested");
      event.Set("params", result->Clone());
      SendToAll(ToJson(std::move(event)));
    }
  }

  std::deque<Slot> slots_;
  size_t next_slot_ = 0;
  base::WeakPtrFactory<PageAgentHost> weak_factory_{this};
};

// Defined here because Close needs the complete PageAgentHost. The link still holds its reference
// during the call.
AgentLink::~AgentLink() { agent->Close(); }

}  // namespace

// static
scoped_refptr<DevToolsAgentHost> DevToolsAgentHost::GetOrCreateFor(WebContents* web_contents) {
  // The link makes this one agent per page: later calls find it and return the same agent with the
  // same id.
  auto* link = static_cast<AgentLink*>(web_contents->GetUserData(&AgentLink::kKey));
  if (link) return link->agent;
  auto agent = base::MakeRefCounted<PageAgentHost>(web_contents);
  web_contents->SetUserData(&AgentLink::kKey, std::make_unique<AgentLink>(agent));
  return agent;
}

// static
scoped_refptr<DevToolsAgentHost> DevToolsAgentHost::GetForId(const std::string& id) {
  for (DevToolsAgentHost* agent : LiveAgents()) {
    if (agent->GetId() == id) return agent;
  }
  return nullptr;
}

// static
std::vector<scoped_refptr<DevToolsAgentHost>> DevToolsAgentHost::GetOrCreateAll() {
  // Takes a reference on each live agent, so the result stays valid if pages close meanwhile. A
  // page is listed only once GetOrCreateFor has made its agent.
  return std::vector<scoped_refptr<DevToolsAgentHost>>(LiveAgents().begin(), LiveAgents().end());
}

// static
scoped_refptr<DevToolsAgentHost> DevToolsAgentHost::CreateWorkerForTesting(const std::string& type,
                                                                           const net::Url& url) {
  TestWorkers().push_back(base::MakeRefCounted<WorkerAgentHost>(type, url));
  return TestWorkers().back();
}

// static
void DevToolsAgentHost::RemoveWorkersForTesting() {
  // The list is emptied before clients are told, so a handler that touches it cannot disturb the
  // loop. The local vector keeps the workers alive until all are closed.
  std::vector<scoped_refptr<DevToolsAgentHost>> workers = std::move(TestWorkers());
  TestWorkers().clear();
  for (const scoped_refptr<DevToolsAgentHost>& worker : workers) worker->NotifyClosed();
}

// static
bool DevToolsAgentHost::IsSupportedProtocolVersion(const std::string& version) {
  static constexpr const char* kVersions[] = {"1.0", "1.1", "1.2", "1.3"};
  return std::find(std::begin(kVersions), std::end(kVersions), version) != std::end(kVersions);
}

DevToolsAgentHost::DevToolsAgentHost(std::string type)
    : id_(base::Uuid::GenerateRandomV4().AsLowercaseString()), type_(std::move(type)) {
  // The list holds no reference. The destructor takes the entry out again, which keeps its raw
  // pointers valid.
  LiveAgents().push_back(this);
}

DevToolsAgentHost::~DevToolsAgentHost() {
  std::vector<DevToolsAgentHost*>& agents = LiveAgents();
  agents.erase(std::remove(agents.begin(), agents.end(), this), agents.end());
}

void DevToolsAgentHost::AttachClient(DevToolsAgentHostClient* client) {
  // Attaching twice has no effect, so a client gets each event once. The pointer is not owned: a
  // client must detach before it is destroyed.
  if (std::find(clients_.begin(), clients_.end(), client) == clients_.end()) clients_.push_back(client);
}

bool DevToolsAgentHost::DetachClient(DevToolsAgentHostClient* client) {
  auto found = std::find(clients_.begin(), clients_.end(), client);
  if (found == clients_.end()) return false;
  clients_.erase(found);
  return true;
}

void DevToolsAgentHost::SendTo(DevToolsAgentHostClient* client, const std::string& message) {
  // A reply can come long after its request. The pointer is only compared until it is found among
  // the clients, so a client that detached meanwhile is never called.
  if (std::find(clients_.begin(), clients_.end(), client) != clients_.end()) {
    client->DispatchProtocolMessage(this, message);
  }
}

void DevToolsAgentHost::SendToAll(const std::string& message) {
  // Handlers may attach or detach clients, which would upset a loop over clients_ itself. The
  // check in SendTo skips those that detach during the loop.
  std::vector<DevToolsAgentHostClient*> clients = clients_;
  for (DevToolsAgentHostClient* client : clients) SendTo(client, message);
}

void DevToolsAgentHost::NotifyClosed() {
  scoped_refptr<DevToolsAgentHost> keep_alive(this);
  // Moved out first, so each client is told once and a DetachClient call from its handler just
  // returns false. The reference above keeps the agent alive if a handler releases it.
  std::vector<DevToolsAgentHostClient*> clients = std::move(clients_);
  clients_.clear();
  for (DevToolsAgentHostClient* client : clients) client->AgentHostClosed(this);
}

}  // namespace content
