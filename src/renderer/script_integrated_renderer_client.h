#pragma once

// The renderer client of renderers whose pages may run the script runtime (the main delegate picks it when the
// renderer is not sandboxed). Each frame that gets the runtime gets a script-runtime environment of type
// "renderer" on its runtime world's context: the renderer's init script (lib/renderer/renderer_init.js) asks the
// main process for the page's settings and preloads and runs them. The environments share the process's event
// loop, which the first environment starts to drive beside the render thread's tasks; releasing a context emits
// "exit" on its environment's process object and frees the environment.
//
// Renderer main thread only.

#include <node.h>
#include <v8.h>

#include <map>
#include <memory>
#include <set>

#include "src/renderer/renderer_client_core.h"

namespace runtime {
class ProcessBindings;
class ScriptRuntimeIntegration;
}  // namespace runtime

namespace renderer {

class ScriptIntegratedRendererClient : public RendererClientCore {
 public:
  ScriptIntegratedRendererClient();
  ScriptIntegratedRendererClient(const ScriptIntegratedRendererClient&) = delete;
  ScriptIntegratedRendererClient& operator=(const ScriptIntegratedRendererClient&) = delete;
  ~ScriptIntegratedRendererClient() override;

  // content::ContentRendererClient:
  void RunScriptsAtDocumentStart(web::Frame& frame) override;
  void RunScriptsAtDocumentEnd(web::Frame& frame) override;
  // A dedicated worker's thread: the worker gets an environment of its own when the renderer's pages allow the
  // runtime in workers (WorkerRuntimeObserver), which goes with its context.
  void WorkerScriptReadyForEvaluation(v8::Local<v8::Context> context) override;
  void WillDestroyWorkerContext(v8::Local<v8::Context> context) override;

  // RendererClientCore:
  void DidCreateScriptContext(v8::Local<v8::Context> context, web::Frame& frame) override;
  void WillReleaseScriptContext(v8::Local<v8::Context> context, web::Frame& frame) override;

  // The environment of `frame`'s runtime world, or null.
  node::Environment* GetEnvironment(web::Frame& frame);

 private:
  void EmitOnFrame(web::Frame& frame, const char* event);

  bool runtime_initialized_ = false;
  const std::unique_ptr<runtime::ScriptRuntimeIntegration> integration_;
  const std::unique_ptr<runtime::ProcessBindings> process_bindings_;
  // Each frame environment with its process object, which the init script takes off the page's global when the
  // page's own world runs the runtime without having it.
  struct FrameEnvironment {
    std::shared_ptr<node::Environment> environment;
    v8::Global<v8::Object> process;
  };
  std::map<node::Environment*, FrameEnvironment> environments_;
  std::set<web::Frame*> runtime_frames_;
  node::Environment* current_environment_ = nullptr;
};

}  // namespace renderer
