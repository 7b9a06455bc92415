// A script stream pumped into a response body: one chunk in flight, completion after a running write or read,
// text chunks as UTF-8, object-mode chunks refused, and the stream let go when the load goes.

#include "src/browser/protocol/script_stream_loader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/base/task/thread_pool.h"
#include "engine/ipc/receiver.h"
#include "engine/ipc/remote.h"
#include "engine/net/net_errors.h"
#include "tests/support/binding_test_fixture.h"

namespace browser {
namespace {

// Reads the body as it comes and keeps how the load ended.
class BodyClient : public net::UrlLoaderClient {
 public:
  void OnReceiveResponse(net::UrlResponseHead, ipc::DataPipeConsumerHandle body, std::optional<std::string>) override {
    body_ = std::move(body);
    body_.SetReadableCallback(base::BindRepeating(&BodyClient::OnReadable, base::Unretained(this)));
  }
  void OnComplete(const net::UrlLoaderCompletionStatus& status) override {
    completion = status.error_code;
    decoded_length = status.decoded_body_length;
  }

  bool done() const { return completion && !body_.is_valid(); }

  ipc::Receiver<net::UrlLoaderClient> receiver{this};
  std::string bytes;
  std::optional<int> completion;
  int64_t decoded_length = -1;

 private:
  void OnReadable() {
    uint8_t buffer[4096];
    size_t read = 0;
    while (body_.is_valid()) {
      const ipc::Result result = body_.ReadData(buffer, &read);
      if (result == ipc::Result::kShouldWait) return;
      if (result != ipc::Result::kOk) return body_.reset();
      bytes.append(reinterpret_cast<char*>(buffer), read);
    }
  }

  ipc::DataPipeConsumerHandle body_;
};

class ScriptStreamLoaderTest : public testing_support::BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    base::ThreadPoolInstance::Create("ScriptStreamLoaderTest");
    base::ThreadPoolInstance::Get()->Start({1});
  }
  void TearDown() override {
    base::ThreadPoolInstance::Get()->Shutdown();
    base::ThreadPoolInstance::Destroy();
    BindingTest::TearDown();
  }

  // Answers a load with the script value `answer` and keeps the loader's pipe in `loader_`.
  void Answer(const char* answer) {
    v8::Local<v8::Value> value = Run(answer).ToLocalChecked();
    net::UrlResponseHead head;
    head.headers = base::MakeRefCounted<net::HttpResponseHeaders>();
    ScriptStreamLoader::StartStreamResponse(isolate(), value.As<v8::Object>(), loader_.BindNewPipeAndPassReceiver(),
                                            client_.receiver.BindNewPipeAndPassRemote(), std::move(head));
  }

  // Turns the task queue, the thread pool's writes and the script runtime's loop until `until` holds.
  template <typename Condition>
  void Pump(Condition until) {
    for (int turn = 0; turn < 2000 && !until(); ++turn) {
      base::RunLoop().RunUntilIdle();
      RunPendingTasks();
      if (!until()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }

  base::SingleThreadTaskExecutor executor_;
  ipc::Remote<net::UrlLoader> loader_;
  BodyClient client_;
};

TEST_F(ScriptStreamLoaderTest, AnEndDuringAWriteCompletesAfterItWithEveryByteCounted) {
  // One chunk far larger than the pipe: its write is still running when the stream ends.
  Answer(
      "const { Readable } = require('stream'); globalThis.stream = Readable.from([Buffer.alloc(1 << 20, 7)]); stream");
  Pump([&] { return client_.done(); });
  EXPECT_EQ(client_.completion, net::OK);
  EXPECT_EQ(client_.decoded_length, 1 << 20);
  EXPECT_EQ(client_.bytes, std::string(1 << 20, '\7'));
  EXPECT_TRUE(RunToBool("stream.listenerCount('readable') + stream.listenerCount('end') === 0"));
}

TEST_F(ScriptStreamLoaderTest, ReadableFromInsideReadIsReadAgainAndTextIsWrittenAsUtf8) {
  // A stream of its own that announces more from inside read(), and ends after its last chunk.
  Answer(R"(
    const { EventEmitter } = require('events');
    globalThis.chunks = [Buffer.from('a'), 'é', Buffer.from('c')];
    globalThis.stream = new EventEmitter();
    stream.read = function() {
      if (chunks.length === 0) { setImmediate(() => this.emit('end')); return null; }
      const chunk = chunks.shift();
      this.emit('readable');
      return chunk;
    };
    stream.destroy = () => { globalThis.destroyed = true; };
    stream)");
  Run("stream.emit('readable')");
  Pump([&] { return client_.done(); });
  EXPECT_EQ(client_.completion, net::OK);
  EXPECT_EQ(client_.bytes,
            "a\xc3\xa9"
            "c");
  EXPECT_EQ(client_.decoded_length, 4);
  EXPECT_FALSE(RunToBool("globalThis.destroyed === true"));  // it ended
}

TEST_F(ScriptStreamLoaderTest, AnObjectChunkFailsTheLoad) {
  Answer("const { Readable } = require('stream'); Readable.from([{ not: 'bytes' }], { objectMode: true })");
  Pump([&] { return client_.done(); });
  EXPECT_EQ(client_.completion, net::ERR_FAILED);
}

TEST_F(ScriptStreamLoaderTest, ALoadThatGoesDestroysTheStreamOnceAndLeavesNoListener) {
  Answer(R"(
    const { Readable } = require('stream');
    globalThis.destroyed = 0;
    globalThis.stream = new Readable({ read() {} });
    const destroy = stream.destroy.bind(stream);
    stream.destroy = (...args) => { destroyed++; return destroy(...args); };
    stream)");
  Pump([&] { return false; });
  loader_.reset();
  Pump([&] { return client_.completion.has_value() || RunToBool("destroyed > 0"); });
  EXPECT_TRUE(RunToBool("destroyed === 1"));
  EXPECT_TRUE(RunToBool("['end', 'error', 'readable'].every((name) => stream.listenerCount(name) === 0)"));
}

}  // namespace
}  // namespace browser
