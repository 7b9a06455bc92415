/*
 * Lets a script launch test children, call into them, and wait for their output and their end. The
 * free functions near the end convert script arguments and forward to one ChildProcessControls per
 * node environment, which observes the launcher. A launch is known by a counter id until its
 * process exists; OnLaunched then links the pid to that id, and later calls go from pid to id to
 * reach the remote and the pipes. Launch promises settle from the child's first answer or its
 * disconnect, the others from the launcher's end notice, whose results are kept for callers who
 * ask late.
 */
#include "src/browser/test_controls/child_process_controls.h"

#include <fcntl.h>
#include <node.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/files/scoped_fd.h"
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
#include "src/common/api/message_port.h"
#include "src/runtime/event_loop_task_runner.h"

namespace test_controls {
namespace {

// A script promise still to be settled. The keep-alive travels with it, so the event loop has a
// reason to go on while the answer is outstanding; dropping the entry releases both.
struct PendingAnswer {
  binding::Promise<base::Value::Dict> promise;
  runtime::EventLoopTaskRunner::KeepAlive keep_alive;
};

// WaitForEnd searches the stored records by reading "pid" back with FindInt, so the key and the
// int type here must stay in step with that lookup.
base::Value::Dict EndRecord(const std::string& name, base::ProcessId pid, int32_t exit_code) {
  base::Value::Dict record;
  record.Set("name", name);
  record.Set("pid", static_cast<int>(pid));
  record.Set("exitCode", exit_code);
  return record;
}

// The exception is only left pending in the isolate and control comes back normally, so a caller
// has to return at once and run no more script.
void ThrowTypeError(v8::Isolate* isolate, const std::string& message) {
  isolate->ThrowException(v8::Exception::TypeError(v8::String::NewFromUtf8(isolate, message.c_str()).ToLocalChecked()));
}

// The launcher's stream modes by name; false for any other text.
bool StdioFromName(const std::string& name, content::ChildLaunchOptions::Stdio* mode) {
  using Stdio = content::ChildLaunchOptions::Stdio;
  // The match is exact: "Pipe" fails, and on failure *mode keeps the value it had.
  if (name == "inherit")
    *mode = Stdio::kInherit;
  else if (name == "ignore")
    *mode = Stdio::kIgnore;
  else if (name == "pipe")
    *mode = Stdio::kPipe;
  else
    return false;
  return true;
}

// What a child wrote into a pipe, read once it has ended: what it wrote is then all in the pipe (a test's child
// writes less than the pipe holds, 64 KiB, or it would wait for ever).
std::string DrainEndedPipe(const base::ScopedFD& pipe) {
  std::string text;
  // A stream that was not piped has no descriptor here and counts as empty output.
  if (!pipe.is_valid()) return text;
  // The child's end does not prove that the write end is closed, since a process it started may
  // have inherited it. Without O_NONBLOCK the last read could then block this thread; with it,
  // read returns -1 and the loop stops.
  fcntl(pipe.get(), F_SETFL, fcntl(pipe.get(), F_GETFL) | O_NONBLOCK);
  char buffer[4096];
  ssize_t read_now;
  while ((read_now = read(pipe.get(), buffer, sizeof(buffer))) > 0) text.append(buffer, static_cast<size_t>(read_now));
  return text;
}

// One per script environment, deleted when the environment ends.
class ChildProcessControls : public content::ServiceProcessObserver {
 public:
  // Needs an entered context that belongs to a node environment, because the environment is found
  // through it; the CHECK ends the process otherwise.
  static ChildProcessControls* ForIsolate(v8::Isolate* isolate) {
    node::Environment* environment = node::GetCurrentEnvironment(isolate->GetCurrentContext());
    CHECK(environment);
    // The reference is to the map's own slot, which operator[] creates as null, so the assignment
    // below stores the new object without a second lookup.
    std::unique_ptr<ChildProcessControls>& controls = ByEnvironment()[environment];
    if (!controls) {
      controls = std::make_unique<ChildProcessControls>(launcher());
      // Registered once, together with the creation. Without the hook the entry would outlive its
      // environment, and a later environment at the same address would be given the old object.
      node::AddEnvironmentCleanupHook(isolate, &ChildProcessControls::DeleteAtEnvironmentEnd, environment);
    }
    return controls.get();
  }

  explicit ChildProcessControls(content::ServiceProcessLauncher* launcher) : launcher_(launcher) {
    // The launcher gets a raw pointer to this object, so the destructor must take it back, and the
    // launcher has to outlive the controls.
    launcher_->AddObserver(this);
  }
  ~ChildProcessControls() override { launcher_->RemoveObserver(this); }

  // Starts a child and returns a promise that OnProcessType resolves or OnGoneBeforeAnswer
  // rejects; whichever comes first removes the entry in launches_, and the other then finds
  // nothing to settle.
  v8::Local<v8::Promise> Launch(v8::Isolate* isolate, content::ServiceLaunchOptions options) {
    const uint64_t id = next_id_++;
    binding::Promise<base::Value::Dict> promise(isolate);
    // Taken before the promise is moved into the map, as the local object is not usable for this
    // afterwards.
    v8::Local<v8::Promise> handle = promise.GetHandle();
    launches_.emplace(id, PendingAnswer{std::move(promise), runtime::EventLoopTaskRunner::KeepCurrentLoopAlive()});
    auto remote = std::make_unique<ipc::Remote<ipc::TestEcho>>();
    // Bound to weak pointers because a child can outlast the environment: once this object is
    // deleted the callbacks do nothing. The id is bound too, as no pid exists yet.
    options.streams_callback = base::BindOnce(&ChildProcessControls::OnStreams, weak_factory_.GetWeakPtr(), id);
    options.launch_callback = base::BindOnce(&ChildProcessControls::OnLaunched, weak_factory_.GetWeakPtr(), id);
    launcher_->Launch(remote->BindNewPipeAndPassReceiver(), std::move(options), content::SandboxKind::kService);
    // A child that ends or never starts closes the pipe before any answer.
    remote->set_disconnect_handler(
        base::BindOnce(&ChildProcessControls::OnGoneBeforeAnswer, weak_factory_.GetWeakPtr(), id));
    // OnLaunched looks the remote up here to make the first call, so the launch callback must run
    // after this line. The remote stays until its pipe disconnects, which lets Service() use it
    // for later calls.
    remotes_[id] = std::move(remote);
    return handle;
  }

  // Asks the launcher and not this object's maps, so a live service it reports is listed whether
  // or not it was launched through these controls.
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

  // The result tells only about the request; the end itself arrives later through
  // OnServiceProcessEnded.
  bool ShutDown(base::ProcessId pid) { return launcher_->ShutDown(pid); }

  v8::Local<v8::Promise> WaitForEnd(v8::Isolate* isolate, base::ProcessId pid) {
    binding::Promise<base::Value::Dict> promise(isolate);
    v8::Local<v8::Promise> handle = promise.GetHandle();
    // The history is searched first because the end may have been told before the script asked,
    // and no second notice would come to settle a waiter. A pid that has no record waits, and
    // holds its keep-alive, until one arrives.
    for (const base::Value::Dict& ended : ended_) {
      if (ended.FindInt("pid") == static_cast<int>(pid)) {
        promise.Resolve(ended.Clone());
        return handle;
      }
    }
    end_waiters_.emplace(pid, PendingAnswer{std::move(promise), runtime::EventLoopTaskRunner::KeepCurrentLoopAlive()});
    return handle;
  }

  // The live test service of `pid`, or null.
  ipc::TestEcho* Service(base::ProcessId pid) {
    // Two steps, for example pid 4711 to launch 2 to remotes_[2]. The pid link is kept after the
    // child has gone, so it is the missing remote that marks a lost connection. The remote owns
    // the returned pointer: use it at once and do not store it.
    auto launch = launch_of_pid_.find(pid);
    if (launch == launch_of_pid_.end()) return nullptr;
    auto remote = remotes_.find(launch->second);
    return remote == remotes_.end() || !remote->second->is_bound() ? nullptr : remote->second->get();
  }

  v8::Local<v8::Promise> WaitForOutput(v8::Isolate* isolate, base::ProcessId pid) {
    binding::Promise<base::Value::Dict> promise(isolate);
    v8::Local<v8::Promise> handle = promise.GetHandle();
    // Output is recorded only at the child's end and only for a pid that OnLaunched has linked, so
    // a pid launched elsewhere stays pending here.
    auto output = output_of_pid_.find(pid);
    if (output != output_of_pid_.end()) {
      promise.Resolve(output->second.Clone());
      return handle;
    }
    output_waiters_.emplace(pid,
                            PendingAnswer{std::move(promise), runtime::EventLoopTaskRunner::KeepCurrentLoopAlive()});
    return handle;
  }

  // Hands out clones, as WaitForEnd still needs the stored records.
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
    // NoDestructor keeps the map from being destroyed at process exit; its entries leave through
    // the environment cleanup hook instead.
    static base::NoDestructor<std::map<node::Environment*, std::unique_ptr<ChildProcessControls>>> controls;
    return *controls;
  }

  static void DeleteAtEnvironmentEnd(void* environment) {
    // Erasing deletes the controls: they stop observing, their weak pointers become invalid, and
    // promises still waiting are dropped without being settled.
    ByEnvironment().erase(static_cast<node::Environment*>(environment));
  }

  void OnStreams(uint64_t id, base::ScopedFD stdout_pipe, base::ScopedFD stderr_pipe) {
    // The read ends must stay open while the child runs, since closing them would make its writes
    // fail. They are read and closed in OnServiceProcessEnded.
    streams_[id] = {std::move(stdout_pipe), std::move(stderr_pipe)};
  }

  void OnLaunched(uint64_t id, const base::Process& process) {
    // Linked before the early return below, so that the output of a child whose pipe has already
    // closed can still be found by pid.
    launch_of_pid_[process.Pid()] = id;
    auto remote = remotes_.find(id);
    // No remote means the disconnect was handled first, and the launch promise has already been
    // rejected there.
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
    // -1 stands for a child whose Hello pid the launcher does not have.
    answer.Set("helloPid", hello_pid ? static_cast<int>(*hello_pid) : -1);
    answer.Set("processType", std::move(process_type));
    // The entry leaves the map before the promise settles, so the map never shows a settled launch
    // as pending. The local also holds the keep-alive until after Resolve.
    PendingAnswer settled = std::move(pending->second);
    launches_.erase(pending);
    settled.promise.Resolve(answer);
  }

  // Runs on a disconnect after the answer too. No launch is pending then, and the only effect is
  // that Service() returns null for the child from now on.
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
    // Recorded for each end the launcher tells, including services launched elsewhere, and before
    // any waiter is settled.
    ended_.push_back(EndRecord(name, pid, exit_code));
    // Only a child launched here has streams and output waiters; for another pid just the end
    // waiters below are served.
    if (auto launch = launch_of_pid_.find(pid); launch != launch_of_pid_.end()) {
      auto streams = streams_.find(launch->second);
      base::Value::Dict output;
      output.Set("stdout", streams == streams_.end() ? std::string() : DrainEndedPipe(streams->second.first));
      output.Set("stderr", streams == streams_.end() ? std::string() : DrainEndedPipe(streams->second.second));
      // Both pipes have been drained by now; erasing the pair closes the read ends.
      if (streams != streams_.end()) streams_.erase(streams);
      auto [first, last] = output_waiters_.equal_range(pid);
      std::vector<PendingAnswer> waiting;
      // Waiters are moved out and their range erased before any is resolved, so the iterators are
      // finished with by the time a promise settles.
      for (auto it = first; it != last; ++it) waiting.push_back(std::move(it->second));
      output_waiters_.erase(first, last);
      for (PendingAnswer& waiter : waiting) waiter.promise.Resolve(output.Clone());
      // Each waiter was given a clone, so the original can move into the map for calls of
      // WaitForOutput that come later.
      output_of_pid_[pid] = std::move(output);
    }
    auto [first, last] = end_waiters_.equal_range(pid);
    std::vector<PendingAnswer> waiting;
    for (auto it = first; it != last; ++it) waiting.push_back(std::move(it->second));
    end_waiters_.erase(first, last);
    for (PendingAnswer& waiter : waiting) waiter.promise.Resolve(EndRecord(name, pid, exit_code));
  }

  content::ServiceProcessLauncher* const launcher_;
  // Ids only count up and are not reused within this object, unlike pids, which the system may
  // hand out again.
  uint64_t next_id_ = 1;
  std::map<uint64_t, std::unique_ptr<ipc::Remote<ipc::TestEcho>>> remotes_;
  std::map<uint64_t, PendingAnswer> launches_;
  std::multimap<base::ProcessId, PendingAnswer> end_waiters_;
  std::map<base::ProcessId, uint64_t> launch_of_pid_;
  // This process's read ends of the piped standard output and error of each launch.
  std::map<uint64_t, std::pair<base::ScopedFD, base::ScopedFD>> streams_;
  std::map<base::ProcessId, base::Value::Dict> output_of_pid_;
  std::multimap<base::ProcessId, PendingAnswer> output_waiters_;
  std::vector<base::Value::Dict> ended_;
  // Declared last so that it is destroyed first: bound callbacks are cut off before the maps they
  // use go away.
  base::WeakPtrFactory<ChildProcessControls> weak_factory_{this};
};

// launchTestService(displayName[, {stdin, stdout, stderr, env, cwd, switches}]).
v8::Local<v8::Promise> LaunchTestService(binding::CallArguments* args, std::string display_name) {
  v8::Isolate* isolate = args->isolate();
  content::ServiceLaunchOptions options;
  options.display_name = std::move(display_name);
  base::Value::Dict given;
  v8::Local<v8::Value> second = args->PeekNext();
  // A missing or undefined second argument leaves `given` empty and so keeps the defaults; any
  // other value must convert to a dictionary.
  if (!second.IsEmpty() && !second->IsUndefined() && !binding::ConvertFromScript(isolate, second, &given)) {
    ThrowTypeError(isolate, "The launch options must be an object");
    return {};
  }
  // The pointers lead into `options`, so a parsed mode is stored directly. A value that is not a
  // string, such as {stdin: 5}, is not found by FindString and leaves the default in place.
  const std::pair<const char*, content::ChildLaunchOptions::Stdio*> streams[] = {
      {"stdin", &options.stdin_mode}, {"stdout", &options.stdout_mode}, {"stderr", &options.stderr_mode}};
  for (const auto& [key, mode] : streams) {
    const std::string* name = given.FindString(key);
    if (name && !StdioFromName(*name, mode)) {
      ThrowTypeError(isolate, std::string(key) + " must be inherit, ignore or pipe");
      return {};
    }
  }
  if (const base::Value::Dict* environment = given.FindDict("env")) {
    for (const auto [name, value] : *environment) {
      // Values that are not strings are skipped without an error.
      if (value.is_string()) options.environment[name] = value.GetString();
    }
  }
  if (const std::string* directory = given.FindString("cwd")) options.current_directory = base::FilePath(*directory);
  if (const base::Value::Dict* switches = given.FindDict("switches")) {
    for (const auto [name, value] : *switches) {
      // A switch is kept even when its value is not a string: {verbose: true} adds "verbose" with
      // an empty value.
      options.extra_switches.emplace_back(name, value.is_string() ? value.GetString() : std::string());
    }
  }
  return ChildProcessControls::ForIsolate(isolate)->Launch(isolate, std::move(options));
}

bool PrintInService(binding::CallArguments* args, int pid, std::string text) {
  ipc::TestEcho* service = ChildProcessControls::ForIsolate(args->isolate())->Service(pid);
  if (service) service->Print(std::move(text));
  // True means that the call was sent, not that the child has written the text yet.
  return service != nullptr;
}

bool ExitService(binding::CallArguments* args, int pid, int code) {
  ipc::TestEcho* service = ChildProcessControls::ForIsolate(args->isolate())->Service(pid);
  if (service) service->Exit(code);
  return service != nullptr;
}

// Sends the script's port to the service, which sends every message arriving on it back on it unchanged; the
// port is detached here as a transfer would detach it.
bool ReturnOnPortInService(binding::CallArguments* args, int pid, v8::Local<v8::Value> port) {
  v8::Isolate* isolate = args->isolate();
  ipc::TestEcho* service = ChildProcessControls::ForIsolate(isolate)->Service(pid);
  // Checked before the port is touched, so a pid without a service leaves the script's port
  // usable.
  if (!service) return false;
  api::MessagePort::MessagePortList ports;
  // The conversion works on a list of ports, so the single port is wrapped in an array of one;
  // this is also why front() is valid below.
  v8::Local<v8::Array> list = v8::Array::New(isolate, &port, 1);
  if (!binding::ConvertFromScript(isolate, list, &ports)) {
    ThrowTypeError(isolate, "Not a message port");
    return false;
  }
  bool threw = false;
  api::MessagePort::PortChannelList channels = api::MessagePort::DisentanglePorts(isolate, ports, &threw);
  // DisentanglePorts reports failure through the flag, and no channel may be taken from the list
  // then.
  if (threw) return false;
  service->ReturnOn(channels.front().ReleaseHandle());
  return true;
}

v8::Local<v8::Promise> ServiceOutput(binding::CallArguments* args, int pid) {
  return ChildProcessControls::ForIsolate(args->isolate())->WaitForOutput(args->isolate(), pid);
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
      .SetMethod("endedServices", &EndedServices)
      .SetMethod("serviceOutput", &ServiceOutput)
      .SetMethod("printInService", &PrintInService)
      .SetMethod("exitService", &ExitService)
      .SetMethod("returnOnPortInService", &ReturnOnPortInService);
}

}  // namespace test_controls
