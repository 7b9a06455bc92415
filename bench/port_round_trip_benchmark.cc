// Round trips of structured-clone messages between two processes of this program through a message port:
// each end deserializes what arrives and serializes it again, as the runtime's ports do. Prints one line per
// value: "<name> <round trips per second>". bench/port_round_trip_vs_node.sh compares it with Node.
//
//   build/bench/port_round_trip_benchmark [round trips per value, default 2000] [value name: only that one]

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/process/launch.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/ipc/connector.h"
#include "engine/ipc/message_port_descriptor.h"
#include "node_embedding/entered_environment.h"
#include "node_embedding/node_process.h"
#include "src/binding/structured_clone.h"

namespace {

constexpr int kPeerPortDescriptor = 3;

// Reads each message, makes its value again and sends that back; counts the round trips of the main side.
class Echoer : public ipc::Connector::MessageReceiver {
 public:
  Echoer(v8::Isolate* isolate, ipc::Connector* connector) : isolate_(isolate), connector_(connector) {}

  bool Accept(ipc::TransferableMessage& message) override {
    v8::HandleScope scope(isolate_);
    v8::Local<v8::Value> value = binding::DeserializeValue(isolate_, message);
    ipc::TransferableMessage again;
    if (!binding::SerializeValue(isolate_, value, &again)) return false;
    if (remaining_ > 0 && --remaining_ == 0) {
      if (done_) done_.Run();
      return true;
    }
    connector_->Accept(std::move(again));
    return true;
  }

  void Expect(int round_trips, base::RepeatingClosure done) {
    remaining_ = round_trips;
    done_ = std::move(done);
  }

 private:
  v8::Isolate* const isolate_;
  ipc::Connector* const connector_;
  int remaining_ = 0;
  base::RepeatingClosure done_;
};

int RunPeer(node_embedding::EnteredEnvironment& environment) {
  base::SingleThreadTaskExecutor executor;
  ipc::Connector connector(base::ScopedFD(kPeerPortDescriptor), "bench");
  Echoer echoer(environment.isolate(), &connector);
  connector.set_incoming_receiver(&echoer);
  base::RunLoop run_loop;
  connector.set_connection_error_handler(run_loop.QuitClosure());
  run_loop.Run();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  node_embedding::InitializeNodeProcess(argv[0]);
  node_embedding::EnteredEnvironment environment("port_round_trip_benchmark");
  if (argc > 1 && std::string(argv[1]) == "--peer") return RunPeer(environment);
  const int round_trips = argc > 1 ? std::atoi(argv[1]) : 2000;
  const std::string only = argc > 2 ? argv[2] : "";

  base::SingleThreadTaskExecutor executor;
  auto [ours, theirs] = ipc::MessagePortDescriptor::CreatePair();
  base::ScopedFD peer_end = theirs.TakeHandleToEntangle();
  base::LaunchOptions options;
  options.fds_to_remap.emplace_back(peer_end.get(), kPeerPortDescriptor);
  base::Process peer = base::LaunchProcess({argv[0], "--peer"}, options);
  peer_end.reset();
  ipc::Connector connector(ours.TakeHandleToEntangle(), "bench");
  Echoer echoer(environment.isolate(), &connector);
  connector.set_incoming_receiver(&echoer);

  const struct {
    const char* name;
    const char* source;
  } values[] = {
      {"small-object", "({a: 1, b: 'two', c: [1, 2, 3], d: {e: true}})"},
      {"string-64KiB", "'x'.repeat(65536)"},
      {"arraybuffer-1MiB", "new ArrayBuffer(1 << 20)"},
      {"1000-small-objects", "Array.from({length: 1000}, (_, i) => ({i, s: 'v' + i, f: i / 3}))"},
  };
  v8::Isolate* isolate = environment.isolate();
  for (const auto& value : values) {
    if (!only.empty() && only != value.name) continue;
    v8::HandleScope scope(isolate);
    v8::Local<v8::Value> script_value =
        v8::Script::Compile(environment.context(), v8::String::NewFromUtf8(isolate, value.source).ToLocalChecked())
            .ToLocalChecked()
            ->Run(environment.context())
            .ToLocalChecked();
    ipc::TransferableMessage message;
    binding::SerializeValue(isolate, script_value, &message);
    base::RunLoop run_loop;
    echoer.Expect(round_trips, run_loop.QuitClosure());
    const auto start = std::chrono::steady_clock::now();
    connector.Accept(std::move(message));
    run_loop.Run();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s %.0f\n", value.name, round_trips / seconds);
  }
  connector.PassHandle();  // the peer sees its port close and ends
  int code = 0;
  peer.WaitForExit(&code);
  return 0;
}
