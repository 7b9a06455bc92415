#include "src/browser/test_controls/child_process_controls.h"

#include <node.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/memory/no_destructor.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/base/values/values.h"
#include "engine/content/browser/service_process_launcher.h"
#include "engine/ipc/remote.h"
#include "engine/ipc/test/test_echo.h"
#include "src/binding/call_arguments.h"
#include "src/binding/promise.h"
#include "src/binding/value_converter.h"
#include "src/browser/browser_process_object.h"
#include "src/runtime/event_loop_task_runner.h"

namespace test_controls {
namespace {

struct PendingAnswer {
  binding::Promise<base::Value::Dict> promise;
  runtime::EventLoopTaskRunner::KeepAlive keep_alive;
};

base::Value::Dict EndRecord(const std::string& name, base::ProcessId pid, int32_t exit_code) {
  base::Value::Dict record;
  record.Set("name", name);
  record.Set("pid", static_cast<int>(pid));
  record.Set("exitCode", exit_code);
  return record;
}

// One per script environment, deleted when the environment ends.
class ChildProcessControls : public content::ServiceProcessObserver {
 public:
  static ChildProcessControls* ForIsolate(v8::Isolate* isolate) {
    node::Environment* environment = node::GetCurrentEnvironment(isolate->GetCurrentContext());
    CHECK(environment);
    std::unique_ptr<ChildProcessControls>& controls = ByEnvironment()[environment];
    if (!controls) {
      controls = std::make_unique<ChildProcessControls>(launcher());
      node::AddEnvironmentCleanupHook(isolate, &ChildProcessControls::DeleteAtEnvironmentEnd, environment);
    }
    return controls.get();
  }

  explicit ChildProcessControls(content::ServiceProcessLauncher* launcher) : launcher_(launcher) {
    launcher_->AddObserver(this);
  }
  ~ChildProcessControls() override { launcher_->RemoveObserver(this); }

  v8::Local<v8::Promise> Launch(v8::Isolate* isolate, std::string display_name) {
    const uint64_t id = next_id_++;
    binding::Promise<base::Value::Dict> promise(isolate);
    v8::Local<v8::Promise> handle = promise.GetHandle();
    launches_.emplace(id, PendingAnswer{std::move(promise), runtime::EventLoopTaskRunner::KeepCurrentLoopAlive()});
    auto remote = std::make_unique<ipc::Remote<ipc::TestEcho>>();
    content::ServiceLaunchOptions options;
    options.display_name = std::move(display_name);
    options.launch_callback = base::BindOnce(&ChildProcessControls::OnLaunched, weak_factory_.GetWeakPtr(), id);
    launcher_->Launch(remote->BindNewPipeAndPassReceiver(), std::move(options), content::SandboxKind::kService);
    // A child that ends or never starts closes the pipe before any answer.
    remote->set_disconnect_handler(
        base::BindOnce(&ChildProcessControls::OnGoneBeforeAnswer, weak_factory_.GetWeakPtr(), id));
    remotes_[id] = std::move(remote);
    return handle;
  }

  std::vector<base::Value::Dict> List() const {
    std::vector<base::Value::Dict> live;
    launcher_->ForEachLiveService([&](const std::string& name, const base::Process& process) {
      base::Value::Dict entry;
      entry.Set("name", name);
      entry.Set("pid", static_cast<int>(process.Pid()));
      live.push_back(std::move(entry));
    });
    return live;
  }

  bool ShutDown(base::ProcessId pid) { return launcher_->ShutDown(pid); }

  v8::Local<v8::Promise> WaitForEnd(v8::Isolate* isolate, base::ProcessId pid) {
    binding::Promise<base::Value::Dict> promise(isolate);
    v8::Local<v8::Promise> handle = promise.GetHandle();
    for (const base::Value::Dict& ended : ended_) {
      if (ended.FindInt("pid") == static_cast<int>(pid)) {
        promise.Resolve(ended.Clone());
        return handle;
      }
    }
    end_waiters_.emplace(pid, PendingAnswer{std::move(promise), runtime::EventLoopTaskRunner::KeepCurrentLoopAlive()});
    return handle;
  }

  std::vector<base::Value::Dict> Ended() const {
    std::vector<base::Value::Dict> ended;
    for (const base::Value::Dict& record : ended_) ended.push_back(record.Clone());
    return ended;
  }

 private:
  static content::ServiceProcessLauncher* launcher() {
    return browser::BrowserProcessObject::Get()->service_process_launcher();
  }

  static std::map<node::Environment*, std::unique_ptr<ChildProcessControls>>& ByEnvironment() {
    static base::NoDestructor<std::map<node::Environment*, std::unique_ptr<ChildProcessControls>>> controls;
    return *controls;
  }

  static void DeleteAtEnvironmentEnd(void* environment) {
    ByEnvironment().erase(static_cast<node::Environment*>(environment));
  }

  void OnLaunched(uint64_t id, const base::Process& process) {
    auto remote = remotes_.find(id);
    if (remote == remotes_.end()) return;
    (*remote->second)
        ->QueryProcessType(
            base::BindOnce(&ChildProcessControls::OnProcessType, weak_factory_.GetWeakPtr(), id, process.Pid()));
  }

  void OnProcessType(uint64_t id, base::ProcessId pid, std::string process_type) {
    auto pending = launches_.find(id);
    if (pending == launches_.end()) return;
    base::Value::Dict answer;
    answer.Set("pid", static_cast<int>(pid));
    const std::optional<base::ProcessId> hello_pid = launcher_->GetHelloPid(pid);
    answer.Set("helloPid", hello_pid ? static_cast<int>(*hello_pid) : -1);
    answer.Set("processType", std::move(process_type));
    PendingAnswer settled = std::move(pending->second);
    launches_.erase(pending);
    settled.promise.Resolve(answer);
  }

  void OnGoneBeforeAnswer(uint64_t id) {
    remotes_.erase(id);
    auto pending = launches_.find(id);
    if (pending == launches_.end()) return;
    PendingAnswer settled = std::move(pending->second);
    launches_.erase(pending);
    settled.promise.RejectWithErrorMessage("The test service ended before it answered");
  }

  // content::ServiceProcessObserver:
  void OnServiceProcessEnded(const std::string& name, base::ProcessId pid, int32_t exit_code) override {
    ended_.push_back(EndRecord(name, pid, exit_code));
    auto [first, last] = end_waiters_.equal_range(pid);
    std::vector<PendingAnswer> waiting;
    for (auto it = first; it != last; ++it) waiting.push_back(std::move(it->second));
    end_waiters_.erase(first, last);
    for (PendingAnswer& waiter : waiting) waiter.promise.Resolve(EndRecord(name, pid, exit_code));
  }

  content::ServiceProcessLauncher* const launcher_;
  uint64_t next_id_ = 1;
  std::map<uint64_t, std::unique_ptr<ipc::Remote<ipc::TestEcho>>> remotes_;
  std::map<uint64_t, PendingAnswer> launches_;
  std::multimap<base::ProcessId, PendingAnswer> end_waiters_;
  std::vector<base::Value::Dict> ended_;
  base::WeakPtrFactory<ChildProcessControls> weak_factory_{this};
};

v8::Local<v8::Promise> LaunchTestService(binding::CallArguments* args, std::string display_name) {
  return ChildProcessControls::ForIsolate(args->isolate())->Launch(args->isolate(), std::move(display_name));
}

std::vector<base::Value::Dict> ListServices(binding::CallArguments* args) {
  return ChildProcessControls::ForIsolate(args->isolate())->List();
}

bool ShutDownService(binding::CallArguments* args, int pid) {
  return ChildProcessControls::ForIsolate(args->isolate())->ShutDown(pid);
}

v8::Local<v8::Promise> WaitForServiceEnd(binding::CallArguments* args, int pid) {
  return ChildProcessControls::ForIsolate(args->isolate())->WaitForEnd(args->isolate(), pid);
}

std::vector<base::Value::Dict> EndedServices(binding::CallArguments* args) {
  return ChildProcessControls::ForIsolate(args->isolate())->Ended();
}

}  // namespace

void AddChildProcessControls(binding::ModuleExports& members) {
  members.SetMethod("launchTestService", &LaunchTestService)
      .SetMethod("listServices", &ListServices)
      .SetMethod("shutDownService", &ShutDownService)
      .SetMethod("waitForServiceEnd", &WaitForServiceEnd)
      .SetMethod("endedServices", &EndedServices);
}

}  // namespace test_controls
