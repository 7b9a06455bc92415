/*
 * Runs a renderer child from start to exit code: it starts V8 on Node's platform, makes one
 * isolate, and hands a table of service binders to RunChildProcess. The binders share one renderer
 * slot on the stack of RunRendererProcess: the RendererControl binder fills it, the frame binder
 * reads it and the main loop's end hook empties it. In test builds two test controls follow the
 * renderer's life, made just after it and reset just before it. V8 is disposed of last, once the
 * block that holds the isolate has closed.
 */
#include "engine/content/renderer/renderer_main.h"

#include <node.h>
#include <uv.h>
#include <v8.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/memory/no_destructor.h"
#include "engine/base/process/command_line.h"
#include "engine/content/app/child_process_clients.h"
#include "engine/content/child/child_process_main.h"
#include "engine/content/renderer/renderer_impl.h"
#include "engine/ipc/channel_switches.h"
#include "engine/ipc/pipe_endpoint.h"
#include "engine/renderer/web/renderer_isolate.h"

#if KESTRANE_WITH_TEST_CONTROLS
#include "engine/content/common/test/input_test_control.h"
#include "engine/content/common/test/renderer_test_control.h"
#include "engine/content/renderer/test/input_test_control_impl.h"
#include "engine/content/renderer/test/renderer_test_control_impl.h"
#endif

namespace content {
namespace {

#if KESTRANE_WITH_TEST_CONTROLS
// Test builds: the renderer's test control, made with the renderer (its log starts with the first frame) and
// gone before it.
std::unique_ptr<RendererTestControlImpl>& TestControl() {
  // NoDestructor leaves the slot alone at process exit, so a control goes through the reset in
  // WillDestroyRenderer and not during static destruction.
  static base::NoDestructor<std::unique_ptr<RendererTestControlImpl>> control;
  return *control;
}
std::unique_ptr<InputTestControlImpl>& InputControl() {
  static base::NoDestructor<std::unique_ptr<InputTestControlImpl>> control;
  return *control;
}
void DidMakeRenderer(RendererImpl* renderer) {
  // This control has to exist first: AddDumpSections below writes into it.
  TestControl() = std::make_unique<RendererTestControlImpl>(renderer);
  InputControl() = std::make_unique<InputTestControlImpl>(renderer);
  InputControl()->AddDumpSections(*TestControl());
}
void WillDestroyRenderer() {
  // Reverse order of making. Both controls hold a raw pointer to the renderer, and the destructor
  // of the second still takes its observer off the renderer's frame tree, so both must go while
  // the renderer is alive.
  InputControl().reset();
  TestControl().reset();
}
void AddTestServices(ChildServices& services) {
  services.Add(InputTestControl::kName, base::BindRepeating([](ipc::Connection& connection, uint32_t endpoint) {
                 ipc::PendingReceiver<InputTestControl> receiver =
                     ipc::TakeReceiver<InputTestControl>(connection, endpoint);
                 // The endpoint is taken either way; with no control made yet, or after the reset,
                 // the receiver is simply dropped unbound.
                 if (InputControl()) InputControl()->Bind(std::move(receiver));
               }));
  services.Add(RendererTestControl::kName, base::BindRepeating([](ipc::Connection& connection, uint32_t endpoint) {
                 ipc::PendingReceiver<RendererTestControl> receiver =
                     ipc::TakeReceiver<RendererTestControl>(connection, endpoint);
                 if (TestControl()) TestControl()->Bind(std::move(receiver));
               }));
}
#else
void DidMakeRenderer(RendererImpl*) {}
void WillDestroyRenderer() {}
void AddTestServices(ChildServices&) {}
#endif
constexpr int kPlatformWorkerThreads = 4;

}  // namespace

int RunRendererProcess(ContentRendererClient* client) {
  // Without a channel there is nothing to serve: the child ends at once, before the script engine is started.
  if (!base::CommandLine::ForCurrentProcess()->HasSwitch(ipc::kChannelSwitch)) return 0;
  // The script engine and its platform belong to the render thread; the embedder's script runtime, when its
  // client starts one, initialises itself on them without touching either.
  std::unique_ptr<node::MultiIsolatePlatform> platform =
      node::MultiIsolatePlatform::Create(kPlatformWorkerThreads, node::GetTracingController());
  // V8 wants its platform before Initialize and keeps only the raw pointer, so `platform` is
  // declared outside the block below and lives until the function returns.
  v8::V8::InitializePlatform(platform.get());
  v8::V8::Initialize();
  int exit_code = 0;
  {
    // The block ends the renderer, the scopes, the locker and the isolate, in that order, before
    // V8::Dispose runs.
    web::RendererIsolate renderer_isolate(platform.get(), uv_default_loop());
    v8::Isolate* isolate = renderer_isolate.isolate();
    v8::Locker locker(isolate);
    v8::Isolate::Scope isolate_scope(isolate);
    // Declared before `services`, so it is destroyed after the callbacks that hold its address.
    std::unique_ptr<RendererImpl> renderer;
    ChildServices services;
    services.Add(RendererControl::kName,
                 base::BindRepeating(
                     [](std::unique_ptr<RendererImpl>* renderer, v8::Isolate* isolate, ContentRendererClient* client,
                        ipc::Connection& connection, uint32_t endpoint) {
                       if (*renderer) return;  // one renderer side per process
                       *renderer = std::make_unique<RendererImpl>(isolate, &connection, client);
                       (*renderer)->Bind(ipc::TakeReceiver<RendererControl>(connection, endpoint));
                       // The controls observe the frame tree before the client hears that the
                       // render thread has started.
                       DidMakeRenderer(renderer->get());
                       if (client) client->RenderThreadStarted();
                     },
                     &renderer, isolate, client));
    AddTestServices(services);
    services.SetFrameBinder(base::BindRepeating(
        [](std::unique_ptr<RendererImpl>* renderer, uint32_t routing_id, const std::string& name,
           ipc::Connection& connection, uint32_t endpoint) {
          // False while the slot is empty, both before RendererControl is bound and after the end
          // hook.
          return *renderer && (*renderer)->BindFrameInterface(routing_id, name, connection, endpoint);
        },
        &renderer));
    // The frames go while the render thread's loop and channel still exist.
    services.SetMainLoopEndHook(base::BindRepeating(
        [](std::unique_ptr<RendererImpl>* renderer, ContentRendererClient* client) {
          // If no renderer was ever made, the client was not told of a start, so it is not told of
          // an end either.
          if (!*renderer) return;
          WillDestroyRenderer();
          renderer->reset();
          if (client) client->RenderThreadWillEnd();
        },
        &renderer, client));
    exit_code = RunChildProcess(services);
  }
  v8::V8::Dispose();
  v8::V8::DisposePlatform();
  return exit_code;
}

}  // namespace content
