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
#include "engine/content/common/test/renderer_test_control.h"
#include "engine/content/renderer/test/renderer_test_control_impl.h"
#endif

namespace content {
namespace {

#if KESTRANE_WITH_TEST_CONTROLS
// Test builds: the renderer's test control, made with the renderer (its log starts with the first frame) and
// gone before it.
std::unique_ptr<RendererTestControlImpl>& TestControl() {
  static base::NoDestructor<std::unique_ptr<RendererTestControlImpl>> control;
  return *control;
}
void DidMakeRenderer(RendererImpl* renderer) { TestControl() = std::make_unique<RendererTestControlImpl>(renderer); }
void WillDestroyRenderer() { TestControl().reset(); }
void AddTestServices(ChildServices& services) {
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

}  // namespace

int RunRendererProcess(ContentRendererClient* client) {
  // Without a channel there is nothing to serve: the child ends at once, before Node is started.
  if (!base::CommandLine::ForCurrentProcess()->HasSwitch(ipc::kChannelSwitch)) return 0;
  const std::vector<std::string> args = {base::CommandLine::ForCurrentProcess()->GetProgram().value()};
  std::unique_ptr<node::InitializationResult> node_init =
      node::InitializeOncePerProcess(args, {node::ProcessInitializationFlags::kNoPrintHelpOrVersionOutput,
                                            node::ProcessInitializationFlags::kNoStdioInitialization});
  if (node_init->early_return() || !node_init->platform()) {
    for (const std::string& error : node_init->errors()) std::fprintf(stderr, "%s\n", error.c_str());
    return node_init->exit_code() ? node_init->exit_code() : 1;
  }
  int exit_code = 0;
  {
    web::RendererIsolate renderer_isolate(node_init->platform(), uv_default_loop());
    v8::Isolate* isolate = renderer_isolate.isolate();
    v8::Locker locker(isolate);
    v8::Isolate::Scope isolate_scope(isolate);
    std::unique_ptr<RendererImpl> renderer;
    ChildServices services;
    services.Add(RendererControl::kName,
                 base::BindRepeating(
                     [](std::unique_ptr<RendererImpl>* renderer, v8::Isolate* isolate, ipc::Connection& connection,
                        uint32_t endpoint) {
                       if (*renderer) return;  // one renderer side per process
                       *renderer = std::make_unique<RendererImpl>(isolate, &connection);
                       (*renderer)->Bind(ipc::TakeReceiver<RendererControl>(connection, endpoint));
                       DidMakeRenderer(renderer->get());
                     },
                     &renderer, isolate));
    AddTestServices(services);
    // The frames go while the render thread's loop and channel still exist.
    services.SetMainLoopEndHook(base::BindRepeating(
        [](std::unique_ptr<RendererImpl>* renderer) {
          WillDestroyRenderer();
          renderer->reset();
        },
        &renderer));
    exit_code = RunChildProcess(services);
  }
  node::TearDownOncePerProcess();
  return exit_code;
}

}  // namespace content
