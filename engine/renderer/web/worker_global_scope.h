#pragma once

// The global scope of a worker: what its context tells about the worker (kind, script URL, the script engine's
// platform) and the members the engine gives its global before any script runs: `self`, `postMessage`,
// `close`, `onmessage` and the message listeners (`addEventListener`, `removeEventListener`), and the
// message channels (message_port.h), whose ports the scope owns, and the timers (context_event_loop.h). Messages both
// ways are cloned by the embedder's codec (script_message_codec.h) and may carry ports.
//
// A scope belongs to its worker's thread: it is made there with the worker's context, found from that context
// (WorkerGlobalScope::FromContext) by the embedder's worker hooks, and goes there before the context does.
// Only dedicated workers exist here, so every scope is of that kind; the other kinds are named for the
// embedder's tests of a scope.

#include <node.h>
#include <v8.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/ipc/transferable_message.h"
#include "engine/net/url.h"
#include "engine/renderer/web/context_event_loop.h"
#include "engine/renderer/web/message_port.h"

namespace web {

enum class WorkerScopeKind { kDedicated, kShared, kService };

class WorkerGlobalScope {
 public:
  // What the scope's members ask of their worker, on the worker's thread.
  class Host {
   public:
    virtual ~Host() = default;
    // postMessage: a message for the page, cloned, with the ports it carries.
    virtual void PostMessageToPage(ipc::TransferableMessage message) = 0;
    // close(): the worker ends after the task that runs now.
    virtual void CloseFromWorker() = 0;
    // An exception no script of the worker caught.
    virtual void ReportUncaughtException(const std::string& message) = 0;
    // How a stop asked from another thread interrupts the worker's script: by default the isolate's execution
    // is terminated. An embedder that runs its own environment in the context replaces it (an empty callback
    // restores the default) so that the environment knows it is stopping; the callback may run on any thread,
    // and it is never called after it has been replaced.
    virtual void SetScriptInterrupter(std::function<void()> interrupter) = 0;
  };

  // The embedder data slots of a worker's context; a frame context leaves the tag slot empty.
  static constexpr int kScopeSlot = 6;
  static constexpr int kTagSlot = 7;

  // Gives `context`'s global the worker's members and marks the context as this scope's.
  WorkerGlobalScope(v8::Local<v8::Context> context, net::Url url, node::MultiIsolatePlatform* platform, Host* host);
  WorkerGlobalScope(const WorkerGlobalScope&) = delete;
  WorkerGlobalScope& operator=(const WorkerGlobalScope&) = delete;
  // Unmarks the context: FromContext finds nothing from then on.
  virtual ~WorkerGlobalScope();

  // The scope of a worker context; null for any other context.
  static WorkerGlobalScope* FromContext(v8::Local<v8::Context> context);

  WorkerScopeKind kind() const { return WorkerScopeKind::kDedicated; }
  // Whether the scope is a worklet's, which is never given the embedder's script runtime.
  virtual bool IsWorkletScope() const { return false; }
  const net::Url& url() const { return url_; }
  node::MultiIsolatePlatform* platform() const { return platform_; }
  Host* host() const { return host_; }
  v8::Isolate* isolate() const { return isolate_; }
  v8::Local<v8::Context> context() const { return context_.Get(isolate_); }
  // The message ports of the worker's context; closed when the scope goes.
  ContextMessagePorts* ports() { return &ports_; }

  // Runs the worker's script in its context; an exception it does not catch is reported to the host.
  void EvaluateScript(const std::string& source);
  // Dispatches a message event with the value and the ports of `message` to `onmessage` and the message
  // listeners.
  void DispatchMessage(ipc::TransferableMessage message);

 private:
  // What a script of the worker threw and nothing caught goes to the host (termination is no exception).
  void ReportIfThrown(const v8::TryCatch& try_catch);

  v8::Isolate* const isolate_;
  v8::Global<v8::Context> context_;
  const net::Url url_;
  node::MultiIsolatePlatform* const platform_;
  Host* const host_;
  // The global's listener support hands the engine its dispatcher.
  v8::Global<v8::Function> dispatch_;
  ContextMessagePorts ports_;
  std::unique_ptr<ContextEventLoop> event_loop_;
};

}  // namespace web
