#pragma once

// The renderer client of sandboxed renderers: pages without the script runtime (the main delegate's choice,
// runtime::IsRendererSandboxed). No environment and no event loop: each frame that gets the runtime gets a
// binding object, and the runtime's sandbox script (lib/sandbox/init.js) runs the page's preloads with it.
//
//   binding.get(name)                    the exports of a built-in module of the renderer, made once per context
//   binding.compileScriptSource(source)  compiles and runs source text in the calling context
//   binding.process                      pid, argv, type, sandboxed, uptime(), the process statistics, and the
//                                        frame's isMainFrame, contextIsolated and contextId
//
// The sandbox script installs a hidden event function on its global, through which the client reports the
// frame's events: "loaded" once the script ran, "document-start", "document-end", and "exit" when the context
// is released.
//
// Renderer main thread only.

#include <v8.h>

#include <cstddef>
#include <memory>
#include <set>
#include <string>

#include "src/renderer/renderer_client_core.h"

namespace runtime {
class ProcessMetrics;
}

namespace renderer {

// Script-visible names (recorded in docs/api.md).
inline constexpr char kSandboxScriptId[] = "kestrane/js2c/sandbox/init";
inline constexpr char kSandboxBindingParameter[] = "binding";
inline constexpr char kSandboxRequireParameter[] = "require";
inline constexpr char kModuleGetterName[] = "get";
inline constexpr char kCompileFunctionName[] = "compileScriptSource";
inline constexpr char kBindingProcessKey[] = "process";
inline constexpr char kUptimeMethod[] = "uptime";
inline constexpr char kHiddenEventFunctionKey[] = "kestrane:emitEvent";
inline constexpr char kModuleCacheKey[] = "kestrane:moduleCache";
inline constexpr char kNoSuchModuleFormat[] = "No such built-in module: %s";

class SandboxedRendererClient : public RendererClientCore {
 public:
  SandboxedRendererClient();
  SandboxedRendererClient(const SandboxedRendererClient&) = delete;
  SandboxedRendererClient& operator=(const SandboxedRendererClient&) = delete;
  ~SandboxedRendererClient() override;

  // content::ContentRendererClient:
  void RenderThreadStarted() override;
  void RunScriptsAtDocumentStart(web::Frame& frame) override;
  void RunScriptsAtDocumentEnd(web::Frame& frame) override;

  // RendererClientCore:
  void DidCreateScriptContext(v8::Local<v8::Context> context, web::Frame& frame) override;
  void WillReleaseScriptContext(v8::Local<v8::Context> context, web::Frame& frame) override;

  // Seconds since the process was made.
  double GetUptime() const;

  // Calls the hidden event function of `context`'s global with `event`; nothing when there is none.
  static void InvokeHiddenCallback(v8::Local<v8::Context> context, const char* event);

 private:
  void InitializeBindings(v8::Local<v8::Object> binding, v8::Local<v8::Context> context, web::Frame& frame);
  void EmitProcessEvent(web::Frame& frame, const char* event);

  const std::unique_ptr<runtime::ProcessMetrics> metrics_;
  std::set<web::Frame*> runtime_frames_;
};

// The module's-name Error is formatted into a buffer of this size, the terminating NUL included.
inline constexpr size_t kModuleErrorBufferSize = 1024;

// The Error text for a module name the getter does not know: the name only ever fills the format's one field,
// and a text longer than the buffer is cut before the character that would not fit whole.
std::string NoSuchModuleMessage(const std::string& name);

}  // namespace renderer
