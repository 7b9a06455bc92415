/*
 * Checks the HTTP loader from the outside: requests go through a real NetworkContext and loader
 * factory to servers on loopback sockets, and the results come back over IPC pipes. The fixture
 * starts a load, RecordingClient turns the main thread's run loop until the events it waits for
 * have arrived, and the test then compares what the client got with what the server or proxy saw.
 * ScriptedObserver stands on the side and answers authentication challenges. Servers and proxies
 * work on their own threads, so their records are read under a lock, while the client and observer
 * state stays on the main thread. Two small suites call the digest and proxy-list functions
 * directly, without any network.
 */
#include "engine/net/http_url_loader.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/base/files/file_util.h"
#include "engine/base/files/scoped_temp_dir.h"
#include "engine/base/functional/bind.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/base/task/task_runner.h"
#include "engine/base/task/thread_pool.h"
#include "engine/base/time.h"
#include "engine/ipc/data_pipe.h"
#include "engine/ipc/receiver.h"
#include "engine/ipc/receiver_set.h"
#include "engine/ipc/remote.h"
#include "engine/net/net_errors.h"
#include "engine/net/network_context.h"
#include "engine/net/network_thread.h"
#include "engine/net/x509_certificate.h"
#include "engine/win/certificate_store.h"

namespace net {
namespace {

// A loopback server on a thread of its own that keeps what each request brought.
class TestServer {
 public:
  // Headers stay a list of pairs, so a repeated name is kept twice. Tests copy them into a
  // case-sensitive std::multimap, so a lookup needs the exact spelling that was sent.
  struct Seen {
    std::string method;
    std::string path;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
  };

  // Takes the base class pointer so that a test can pass an httplib::SSLServer and use the same
  // recording and start-up.
  explicit TestServer(std::unique_ptr<httplib::Server> server = std::make_unique<httplib::Server>())
      : server_(std::move(server)) {
    // One request a connection: the server's end does not wait for the client's idle connections.
    server_->set_keep_alive_max_count(1);
    // Runs on the server's threads while the test reads from the main one, hence the lock.
    server_->set_logger([this](const httplib::Request& request, const httplib::Response&) {
      std::lock_guard<std::mutex> hold(lock_);
      Seen seen{request.method, request.path, {}, request.body};
      for (const auto& [name, value] : request.headers) seen.headers.emplace_back(name, value);
      seen_.push_back(std::move(seen));
    });
  }
  // stop() makes listen_after_bind() return, which lets the join finish. A server that was never
  // started has no thread to join.
  ~TestServer() {
    server_->stop();
    if (thread_.joinable()) thread_.join();
  }

  httplib::Server& server() { return *server_; }
  // Register handlers before this call, as requests may arrive as soon as it returns. Binding
  // happens on the calling thread, so port_ is set before the listening thread exists; the wait
  // then makes sure a later stop() finds a running server.
  void Start() {
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::yield();
  }
  int port() const { return port_; }
  std::string Url(const std::string& scheme, const std::string& path) const {
    return scheme + "://127.0.0.1:" + std::to_string(port_) + path;
  }
  // Returns a copy, so the caller can walk it while further requests are being recorded.
  std::vector<Seen> seen() {
    std::lock_guard<std::mutex> hold(lock_);
    return seen_;
  }

 private:
  std::unique_ptr<httplib::Server> server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex lock_;
  std::vector<Seen> seen_;
};

// Keeps everything a load tells; reads the body only while `reading` is on.
class RecordingClient : public UrlLoaderClient {
 public:
  ipc::PendingRemote<UrlLoaderClient> BindNewRemote() { return receiver_.BindNewPipeAndPassRemote(); }

  // quit_ is set only while RunUntil is turning its loop. Running it does not end the wait, it
  // only makes RunUntil look at its condition again.
  void OnReceiveRedirect(const RedirectInfo& info, UrlResponseHead head) override {
    redirects.push_back(info);
    if (quit_) quit_.Run();
  }
  // The body is read from the pipe whenever it reports data, through a raw pointer to this client;
  // the pipe is a member, so it goes away together with the client.
  void OnReceiveResponse(UrlResponseHead head, ipc::DataPipeConsumerHandle body, std::optional<std::string>) override {
    this->head = std::move(head);
    pipe_ = std::move(body);
    pipe_.SetReadableCallback(base::BindRepeating(&RecordingClient::Read, base::Unretained(this)));
    if (quit_) quit_.Run();
  }
  // Does not wake RunUntil: the tests look at the progress list only after the load has completed.
  void OnUploadProgress(int64_t current, int64_t total) override { upload_progress.emplace_back(current, total); }
  void OnComplete(const UrlLoaderCompletionStatus& status) override {
    completion = status;
    if (quit_) quit_.Run();
  }

  // Until `done` holds; looked at after each of this client's events, and now and then for what others see.
  void RunUntil(const std::function<bool()>& done) {
    // The condition is tested first, so one that already holds returns without running any task.
    // Each turn needs a fresh RunLoop because a loop that has quit cannot be run again. There is
    // no deadline: a condition that never holds keeps the test waiting.
    while (!done()) {
      base::RunLoop run_loop;
      quit_ = run_loop.QuitClosure();
      // Wakes the loop after 20 ms even if this client hears nothing, for conditions on other
      // objects, such as the observer's `held` list in the last test.
      base::SingleThreadTaskRunner::CurrentDefaultHandle::Get()->PostDelayedTask(run_loop.QuitClosure(),
                                                                                 base::TimeDelta::FromMilliseconds(20));
      run_loop.Run();
      quit_.Reset();
    }
  }
  void RunUntilComplete() {
    // The completion message and the end of the body travel over different pipes and may arrive in
    // either order, so a successful load with a head counts as done only after both. A failed load
    // does not wait for the body. With `reading` off a successful load would never satisfy this.
    RunUntil([this] { return completion && (!head || ended || completion->error_code != OK); });
  }
  // Reads at once when switched on, because the notification for data already in the pipe may have
  // come and been ignored while reading was off.
  void SetReading(bool on) {
    reading = on;
    if (on) Read();
  }

  std::vector<RedirectInfo> redirects;
  std::optional<UrlResponseHead> head;
  std::vector<std::pair<int64_t, int64_t>> upload_progress;
  // Stays empty until OnComplete, so a load dropped without any verdict can be told from one that
  // failed with a code.
  std::optional<UrlLoaderCompletionStatus> completion;
  std::string body;
  // Set once the producer has closed its end and everything in the pipe has been read.
  bool ended = false;
  bool reading = true;

 private:
  // Drains the pipe in pieces of up to 64 KiB until it has nothing more to give. Called by the
  // pipe's readable callback and by SetReading.
  void Read() {
    // The pipe is invalid before the response arrives and again after the end was seen, so
    // SetReading may be called at either time.
    if (!reading || !pipe_.is_valid()) return;
    char buffer[65536];
    while (true) {
      size_t read = 0;
      const ipc::Result result =
          pipe_.ReadData(std::span<uint8_t>(reinterpret_cast<uint8_t*>(buffer), sizeof(buffer)), &read);
      if (result == ipc::Result::kOk) {
        body.append(buffer, read);
        continue;
      }
      // The other end is closed and no bytes remain. The pipe is released and the loop woken,
      // since this may be the last thing RunUntilComplete was waiting for.
      if (result == ipc::Result::kFailedPrecondition) {
        ended = true;
        pipe_.reset();
        if (quit_) quit_.Run();
      }
      // Any other result leaves the pipe open; the readable callback brings control back here
      // later.
      return;
    }
  }

  ipc::Receiver<UrlLoaderClient> receiver_{this};
  // Held even while reading is off: unread data then fills the pipe, which is how a test makes the
  // loader stall.
  ipc::DataPipeConsumerHandle pipe_;
  base::RepeatingClosure quit_;
};

// Answers each challenge with the next of its scripted answers, keeping what it was asked.
class ScriptedObserver : public RequestObserver {
 public:
  // Each call adds another pipe to the same set, so one observer can serve several loads in turn,
  // with its script and its records running on across them.
  ipc::PendingRemote<RequestObserver> BindNewRemote() {
    ipc::PendingRemote<RequestObserver> remote;
    receivers_.Add(this, remote.InitWithNewPipeAndPassReceiver());
    return remote;
  }
  void Clone(ipc::PendingReceiver<RequestObserver> receiver) override { receivers_.Add(this, std::move(receiver)); }
  void OnAuthRequired(const Url& url, bool first_auth_attempt, const AuthChallengeInfo& info,
                      scoped_refptr<HttpResponseHeaders> headers,
                      ipc::PendingRemote<AuthChallengeResponder> responder) override {
    asked.push_back(info);
    first_attempts.push_back(first_auth_attempt);
    // Keeping the responder keeps its pipe open, so the load goes on waiting for an answer instead
    // of seeing a disconnect.
    if (hold) {
      held.push_back(std::move(responder));
      return;
    }
    ipc::Remote<AuthChallengeResponder> remote(std::move(responder));
    // Stays empty when the script has run out, which tells the loader that there are no
    // credentials; the 401 itself then becomes the response.
    std::optional<AuthCredentials> answer;
    if (!answers.empty()) {
      answer = answers.front();
      answers.erase(answers.begin());
    }
    remote->OnAuthCredentials(answer);
  }

  std::vector<std::optional<AuthCredentials>> answers;
  // Keeps each challenge open instead.
  bool hold = false;
  std::vector<ipc::PendingRemote<AuthChallengeResponder>> held;
  std::vector<AuthChallengeInfo> asked;
  // Runs parallel to `asked`: entry i tells whether challenge i was the first attempt.
  std::vector<bool> first_attempts;

 private:
  ipc::ReceiverSet<RequestObserver> receivers_;
};

// Passes the rules through unchanged in every mode and fills pac_url only for kPacScript, so table
// rows need to name only what matters to them.
ProxyConfig Config(ProxyConfig::Mode mode, std::string rules = "", std::string bypass_rules = "") {
  ProxyConfig config;
  config.mode = mode;
  config.rules = std::move(rules);
  config.bypass_rules = std::move(bypass_rules);
  if (mode == ProxyConfig::Mode::kPacScript) config.pac_url = "http://127.0.0.1/p.pac";
  return config;
}

// Owns the main thread's task executor, the context under test and the current factory. These
// members are built before SetUp and destroyed after TearDown, so they outlive both the thread
// pool and the network thread.
class HttpUrlLoaderTest : public testing::Test {
 protected:
  void SetUp() override {
    base::ThreadPoolInstance::Create("HttpUrlLoaderTest");
    base::ThreadPoolInstance::Get()->Start({2});
  }
  // The order matters: once the network thread has stopped it can post nothing more, so the idle
  // run clears what it left queued here, and only then does the pool go.
  void TearDown() override {
    NetworkThread::Stop();
    base::RunLoop().RunUntilIdle();
    base::ThreadPoolInstance::Destroy();
  }

  // Starts `request` on a new factory of the context; the loader's remote goes into `loader`.
  void Start(const ResourceRequest& request, RecordingClient& client, ipc::Remote<UrlLoader>& loader,
             ipc::PendingRemote<RequestObserver> observer = {}) {
    // The observer belongs to the factory's parameters, not to the request, so every load gets its
    // own factory. A load already under way has to survive the loss of its factory, since the last
    // test starts three in a row.
    factory_.reset();
    UrlLoaderFactoryParams params;
    params.request_observer = std::move(observer);
    context_->CreateUrlLoaderFactory(factory_.BindNewPipeAndPassReceiver(), std::move(params));
    factory_->CreateLoaderAndStart(loader.BindNewPipeAndPassReceiver(), 0, 0, request, client.BindNewRemote(), {});
  }

  static ResourceRequest Get(const std::string& url) {
    ResourceRequest request;
    request.url = Url(url);
    return request;
  }

  // Declared first and so destroyed last: the context and the factory's remote go while this
  // thread still has its task runner.
  base::SingleThreadTaskExecutor executor_;
  // The first test expects both strings among the headers the server saw, although its request
  // sets neither of them.
  std::unique_ptr<NetworkContext> context_ = std::make_unique<NetworkContext>(
      NetworkContextParams{.user_agent = "TestAgent/1", .accept_language = "en-GB,en;q=0.9", .proxy_config = {}});
  ipc::Remote<UrlLoaderFactory> factory_;
};

// A 404 is a complete HTTP exchange, so the load must end with OK and deliver the head and body
// like any other response.
TEST_F(HttpUrlLoaderTest, SendsTheRequestAsWrittenAndDeliversTheResponseAsReceived) {
  TestServer server;
  server.server().Get("/missing", [](const httplib::Request&, httplib::Response& response) {
    response.status = 404;
    response.set_header("X-Zebra", "last-set-first");
    response.set_header("x-apple", "1");
    response.set_content("nothing here", "text/plain; charset=utf-8");
  });
  server.Start();

  ResourceRequest request = Get(server.Url("http", "/missing"));
  request.headers.SetHeader("X-Second", "b");
  request.headers.SetHeader("x-first", "a");
  // curl drops a header given as "Name:" without a value and sends an empty one only when it is
  // given as "Name;", so the empty value needs a case of its own.
  request.headers.SetHeader("X-Empty", "");
  RecordingClient client;
  ipc::Remote<UrlLoader> loader;
  Start(request, client, loader);
  client.RunUntilComplete();

  ASSERT_TRUE(client.head);
  EXPECT_EQ(client.head->headers->status_line(), "HTTP/1.1 404 Not Found");
  // The charset parameter is not part of the type.
  EXPECT_EQ(client.head->mime_type, "text/plain");
  // "nothing here" is 12 bytes long.
  EXPECT_EQ(client.head->content_length, 12);
  std::vector<std::string> names;
  for (const auto& header : client.head->headers->headers()) names.push_back(header.name);
  // As the server spelled them.
  EXPECT_NE(std::find(names.begin(), names.end(), "X-Zebra"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "x-apple"), names.end());
  EXPECT_EQ(client.body, "nothing here");
  ASSERT_TRUE(client.completion);
  EXPECT_EQ(client.completion->error_code, OK);
  EXPECT_EQ(client.completion->decoded_body_length, 12);
  // The body goes over the wire as its 12 plain bytes, so a larger count has to include more than
  // the body, such as the response head.
  EXPECT_GT(client.completion->encoded_data_length, 12);

  const std::vector<TestServer::Seen> seen = server.seen();
  ASSERT_EQ(seen.size(), 1u);
  std::multimap<std::string, std::string> headers(seen[0].headers.begin(), seen[0].headers.end());
  EXPECT_EQ(headers.find("X-Second")->second, "b");
  EXPECT_EQ(headers.find("X-Empty")->second, "");
  EXPECT_EQ(headers.find("User-Agent")->second, "TestAgent/1");
  EXPECT_EQ(headers.find("Accept-Language")->second, "en-GB,en;q=0.9");
  // Nothing of curl's own beyond Host.
  EXPECT_EQ(headers.count("Accept"), 0u);
  EXPECT_EQ(headers.count("Expect"), 0u);
  EXPECT_EQ(headers.count("Cookie"), 0u);
}

TEST_F(HttpUrlLoaderTest, FailuresCarryTheirCodes) {
  // A port bound but not listening refuses connections, and no other test's server can take it meanwhile.
  const int probe = socket(AF_INET, SOCK_STREAM, 0);
  // The port is left at zero, so the kernel picks a free one at bind() and getsockname() then
  // tells which.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  const int closed_port = ntohs(address.sin_port);
  const struct {
    std::string url;
    int error;
  } cases[] = {
      {"http://127.0.0.1:" + std::to_string(closed_port) + "/", ERR_CONNECTION_REFUSED},
      // A name nothing on this machine knows is never sent to a DNS server.
      {"http://nowhere.invalid/", ERR_NAME_NOT_RESOLVED},
      {"ftp://127.0.0.1/", ERR_UNKNOWN_URL_SCHEME},
  };
  // Every case fails before a response exists, so OnComplete is the only event expected and the
  // head must stay empty.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    RecordingClient client;
    ipc::Remote<UrlLoader> loader;
    Start(Get(c.url), client, loader);
    client.RunUntilComplete();
    ASSERT_TRUE(client.completion);
    EXPECT_EQ(client.completion->error_code, c.error);
    EXPECT_FALSE(client.head);
  }
  // Closed only after the loop, which keeps the port reserved while the refused case uses it.
  close(probe);
}

// The loader stops at the redirect and reports it. The next request leaves only after
// FollowRedirect, with the named headers removed and the new ones added.
TEST_F(HttpUrlLoaderTest, ARedirectWaitsForFollowRedirectAndGoesOnWithItsHeaderChanges) {
  TestServer server;
  server.server().Post("/from", [](const httplib::Request&, httplib::Response& response) {
    response.status = 302;
    response.set_header("Location", "/to?x=1");
    response.set_content("moved", "text/plain");
  });
  server.server().Get("/to", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("arrived", "text/plain");
  });
  server.Start();

  // Get only fills in the URL; the method and the body are set below.
  ResourceRequest request = Get(server.Url("http", "/from"));
  request.method = "POST";
  request.headers.SetHeader("Content-Type", "text/plain");
  request.headers.SetHeader("X-Drop", "1");
  request.request_body = base::MakeRefCounted<ResourceRequestBody>();
  request.request_body->AppendBytes({'h', 'i'});
  RecordingClient client;
  ipc::Remote<UrlLoader> loader;
  Start(request, client, loader);
  client.RunUntil([&] { return !client.redirects.empty(); });
  ASSERT_EQ(client.redirects.size(), 1u);
  // A 302 answer to a POST is followed with GET, as browsers do, and the relative Location is
  // resolved against the URL of the request.
  EXPECT_EQ(client.redirects[0].status_code, 302);
  EXPECT_EQ(client.redirects[0].new_method, "GET");
  EXPECT_EQ(client.redirects[0].new_url.spec(), server.Url("http", "/to?x=1"));
  // Nothing goes to the target before the client says so.
  base::RunLoop().RunUntilIdle();
  EXPECT_EQ(server.seen().size(), 1u);

  HttpRequestHeaders modified;
  modified.SetHeader("X-New", "2");
  loader->FollowRedirect({"X-Drop"}, modified);
  client.RunUntilComplete();
  ASSERT_TRUE(client.completion);
  EXPECT_EQ(client.completion->error_code, OK);
  // An exact match, so the "moved" text of the redirect response must not have leaked into the
  // body.
  EXPECT_EQ(client.body, "arrived");
  const std::vector<TestServer::Seen> seen = server.seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].body, "hi");
  EXPECT_EQ(seen[1].method, "GET");
  EXPECT_EQ(seen[1].body, "");
  std::multimap<std::string, std::string> headers(seen[1].headers.begin(), seen[1].headers.end());
  EXPECT_EQ(headers.count("X-Drop"), 0u);
  // Content-Type was not in the list passed to FollowRedirect: the loader has to drop it by
  // itself, together with the body it described.
  EXPECT_EQ(headers.count("Content-Type"), 0u);
  EXPECT_EQ(headers.find("X-New")->second, "2");
}

TEST_F(HttpUrlLoaderTest, AFullPipeHoldsTheServerBackAndTheWholeBodyArrives) {
  // 64 MiB, far more than the buffers between server and client should hold, so a loader that
  // keeps reading regardless would show up in `written`.
  constexpr size_t kBodySize = 64 * 1024 * 1024;
  // Atomic because a server thread adds to it while the test reads it. Declared before the server,
  // so it still exists while the server's destructor waits for its threads.
  std::atomic<size_t> written{0};
  TestServer server;
  server.server().Get("/big", [&](const httplib::Request&, httplib::Response& response) {
    response.set_content_provider(kBodySize, "application/octet-stream",
                                  [&](size_t offset, size_t length, httplib::DataSink& sink) {
                                    std::string chunk(std::min<size_t>(length, 65536), '\0');
                                    // Each byte depends on its position, modulo 251, which does
                                    // not divide the chunk size. 65536 % 251 is 25, so after one
                                    // lost 64 KiB chunk, position 0 of the next would show 25
                                    // instead of 0 and the check at the end would notice.
                                    for (size_t i = 0; i < chunk.size(); ++i)
                                      chunk[i] = static_cast<char>((offset + i) % 251);
                                    if (!sink.write(chunk.data(), chunk.size())) return false;
                                    // Counted only after the write succeeded, so this is what the
                                    // server could hand over and not what it tried to.
                                    written += chunk.size();
                                    return true;
                                  });
  });
  server.Start();

  RecordingClient client;
  // Switched off before the load starts, so that not even the first bytes are taken out of the
  // pipe.
  client.reading = false;
  ipc::Remote<UrlLoader> loader;
  Start(Get(server.Url("http", "/big")), client, loader);
  client.RunUntil([&] { return client.head.has_value(); });
  // A second for the server to fill what the loopback socket, the pipe and curl hold.
  base::RunLoop wait;
  base::SingleThreadTaskRunner::CurrentDefaultHandle::Get()->PostDelayedTask(wait.QuitClosure(),
                                                                             base::TimeDelta::FromMilliseconds(1000));
  wait.Run();
  // An upper bound with plenty of room for buffering, yet well below the 64 MiB body.
  EXPECT_LT(written.load(), 24u * 1024 * 1024);

  client.SetReading(true);
  client.RunUntilComplete();
  ASSERT_EQ(client.completion->error_code, OK);
  ASSERT_EQ(client.body.size(), kBodySize);
  bool intact = true;
  // Checks one byte in 4093, about 16,400 of them. 4093 % 251 is 77, so neighbouring samples
  // expect different values: 0, 77, 154 and so on.
  for (size_t i = 0; i < kBodySize && intact; i += 4093) intact = client.body[i] == static_cast<char>(i % 251);
  EXPECT_TRUE(intact);
  EXPECT_EQ(client.completion->decoded_body_length, static_cast<int64_t>(kBodySize));
}

// Writes its chunks into the pipe it is given, then answers the size query with their total.
class ChunkedGetter : public ChunkedDataPipeGetter {
 public:
  explicit ChunkedGetter(std::vector<std::string> chunks) : chunks_(std::move(chunks)) {}
  ipc::PendingRemote<ChunkedDataPipeGetter> BindNewRemote() { return receiver_.BindNewPipeAndPassRemote(); }
  // The size is not known yet, so the callback is kept and answered from StartReading.
  void GetSize(GetSizeCallback callback) override {
    asked_size_first = !started_;
    size_callback_ = std::move(callback);
  }
  // Needs GetSize to have been called before, as it runs the callback kept there. The chunks must
  // be small enough to fit into the pipe at once, since nothing here waits for room.
  void StartReading(ipc::DataPipeProducerHandle pipe) override {
    started_ = true;
    uint64_t total = 0;
    for (const std::string& chunk : chunks_) {
      size_t written = 0;
      pipe.WriteData(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(chunk.data()), chunk.size()), &written);
      // Adds up what the pipe took, so for "ab" and "cd" the total is 4.
      total += written;
    }
    // Closing this end marks the end of the data; the size that follows confirms that the body was
    // complete.
    pipe.reset();
    std::move(size_callback_).Run(OK, total);
  }
  bool asked_size_first = false;

 private:
  std::vector<std::string> chunks_;
  bool started_ = false;
  GetSizeCallback size_callback_;
  ipc::Receiver<ChunkedDataPipeGetter> receiver_{this};
};

TEST_F(HttpUrlLoaderTest, BodiesOfBytesFilesAndChunkedPipesArriveWhole) {
  base::ScopedTempDir dir;
  ASSERT_TRUE(dir.CreateUniqueTempDir());
  const base::FilePath file = dir.GetPath().Append("body.txt");
  ASSERT_TRUE(base::WriteFile(file, "0123456789"));
  TestServer server;
  server.server().Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
    response.set_content(request.body, "text/plain");
  });
  server.Start();

  ChunkedGetter chunked({"ab", "cd"});
  // The 100,000 bytes exceed the client's 64 KiB read buffer, so the echo takes more than one
  // read. The second case joins two kinds of element into one body, and the third has no length
  // known in advance.
  const struct {
    const char* name;
    std::function<void(ResourceRequestBody&)> fill;
    std::string expected;
    bool chunked;
  } cases[] = {
      {"bytes", [](ResourceRequestBody& body) { body.AppendBytes(std::vector<uint8_t>(100000, 'z')); },
       std::string(100000, 'z'), false},
      {"file range and bytes",
       [&](ResourceRequestBody& body) {
         // Offset 2 and length 5 of "0123456789" give "23456"; the "!" comes from the element
         // after it.
         body.AppendFileRange(file, 2, 5, base::Time());
         body.AppendBytes({'!'});
       },
       "23456!", false},
      {"chunked pipe", [&](ResourceRequestBody& body) { body.AppendChunkedDataPipe(chunked.BindNewRemote()); }, "abcd",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResourceRequest request = Get(server.Url("http", "/echo"));
    request.method = "POST";
    request.request_body = base::MakeRefCounted<ResourceRequestBody>();
    c.fill(*request.request_body);
    RecordingClient client;
    ipc::Remote<UrlLoader> loader;
    Start(request, client, loader);
    client.RunUntilComplete();
    ASSERT_EQ(client.completion->error_code, OK);
    EXPECT_EQ(client.body, c.expected);
    const TestServer::Seen seen = server.seen().back();
    std::multimap<std::string, std::string> headers(seen.headers.begin(), seen.headers.end());
    // Only the body of unknown length may go out with Transfer-Encoding; the other two have a size
    // that can be stated up front.
    EXPECT_EQ(headers.count("Transfer-Encoding") == 1, c.chunked);
    ASSERT_FALSE(client.upload_progress.empty());
    if (!c.chunked) {
      // With a known size, the last progress report must have reached the whole body.
      EXPECT_EQ(client.upload_progress.back().first, static_cast<int64_t>(c.expected.size()));
    }
  }
  EXPECT_TRUE(chunked.asked_size_first);
}

// The four blocks build on each other: the first fills the credentials cache, the second relies on
// it, the third meets a different realm and the last replaces the context.
TEST_F(HttpUrlLoaderTest, ChallengesAreAnsweredByTheObserverAndAcceptedCredentialsAreRemembered) {
  TestServer server;
  server.server().Get("/basic", [](const httplib::Request& request, httplib::Response& response) {
    if (request.get_header_value("Authorization") == "Basic YWRhOnBhNTU=") {  // ada:pa55
      response.set_content("welcome", "text/plain");
      return;
    }
    response.status = 401;
    response.set_header("WWW-Authenticate", "Basic realm=\"the vault\"");
    response.set_content("who are you", "text/plain");
  });
  // Looks only at the leading fields and their order, not at the response hash; the hash is
  // covered by DigestAnswersAsTheKnownExample.
  server.server().Get("/digest", [](const httplib::Request& request, httplib::Response& response) {
    const std::string authorization = request.get_header_value("Authorization");
    if (authorization.starts_with("Digest username=\"ada\", realm=\"dr\", nonce=\"n0nce\", uri=\"/digest\"")) {
      response.set_content("digested", "text/plain");
      return;
    }
    response.status = 401;
    response.set_header("WWW-Authenticate", "Digest realm=\"dr\", nonce=\"n0nce\", qop=\"auth\"");
  });
  server.Start();

  ScriptedObserver observer;
  // A wrong password is asked about again, not remembered.
  observer.answers = {AuthCredentials{"ada", "wrong"}, AuthCredentials{"ada", "pa55"}, AuthCredentials{"ada", "x"}};
  {
    // This load uses up "wrong" and "pa55". The pair with "x" stays in the script, so if the next
    // load asked the observer after all, it would get a password the server refuses.
    RecordingClient client;
    ipc::Remote<UrlLoader> loader;
    Start(Get(server.Url("http", "/basic")), client, loader, observer.BindNewRemote());
    client.RunUntilComplete();
    EXPECT_EQ(client.body, "welcome");
    ASSERT_EQ(observer.asked.size(), 2u);
    EXPECT_FALSE(observer.asked[0].is_proxy);
    EXPECT_EQ(observer.asked[0].scheme, "basic");
    EXPECT_EQ(observer.asked[0].challenger_host, "127.0.0.1");
    EXPECT_EQ(observer.asked[0].challenger_port, server.port());
    EXPECT_EQ(observer.asked[0].realm, "the vault");
    // The second challenge follows a refused answer, so it no longer counts as a first attempt.
    EXPECT_EQ(observer.first_attempts, (std::vector<bool>{true, false}));
  }
  {
    // The same origin and realm again: the cache answers, the observer is not asked.
    RecordingClient client;
    ipc::Remote<UrlLoader> loader;
    Start(Get(server.Url("http", "/basic")), client, loader, observer.BindNewRemote());
    client.RunUntilComplete();
    EXPECT_EQ(client.body, "welcome");
    // Still the two challenges of the first load.
    EXPECT_EQ(observer.asked.size(), 2u);
  }
  {
    // Replaces the leftover "x" pair. The realm is "dr" here, so what was remembered for "the
    // vault" does not apply and the observer is asked.
    observer.answers = {AuthCredentials{"ada", "pa55"}};
    RecordingClient client;
    ipc::Remote<UrlLoader> loader;
    Start(Get(server.Url("http", "/digest")), client, loader, observer.BindNewRemote());
    client.RunUntilComplete();
    EXPECT_EQ(client.body, "digested");
    EXPECT_EQ(observer.asked.back().scheme, "digest");
  }
  {
    // No credentials, or no observer: the challenge is the response.
    context_ = std::make_unique<NetworkContext>();
    // The new context has an empty credentials cache; the old one would have answered with the
    // remembered password and never shown the 401.
    for (bool with_observer : {true, false}) {
      observer.answers = {std::nullopt};
      RecordingClient client;
      ipc::Remote<UrlLoader> loader;
      Start(Get(server.Url("http", "/basic")), client, loader,
            with_observer ? observer.BindNewRemote() : ipc::PendingRemote<RequestObserver>());
      client.RunUntilComplete();
      ASSERT_TRUE(client.head);
      EXPECT_EQ(client.head->headers->response_code(), 401);
      EXPECT_EQ(client.body, "who are you");
      // An unanswered challenge is no network failure: the 401 and its body are delivered and the
      // load completes normally.
      EXPECT_EQ(client.completion->error_code, OK);
    }
  }
}

// Uses the worked example from the HTTP digest standard, whose result is known. Passing a fixed
// client nonce makes the hash repeatable.
TEST(HttpAuthTest, DigestAnswersAsTheKnownExample) {
  const std::optional<HttpAuthChallenge> challenge = [] {
    auto headers = base::MakeRefCounted<HttpResponseHeaders>("HTTP/1.1 401 Unauthorized");
    // Listed first on purpose: the choice has to pass over this scheme and take the digest
    // challenge after it.
    headers->AddHeader("WWW-Authenticate", "Negotiate");
    headers->AddHeader("WWW-Authenticate",
                       "Digest realm=\"testrealm@host.com\", qop=\"auth,auth-int\", "
                       "nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", opaque=\"5ccc069c403ebaf9f0171e9517f40e41\"");
    return ChooseAuthChallenge(*headers, false);
  }();
  ASSERT_TRUE(challenge);
  EXPECT_EQ(challenge->scheme, "digest");
  // The response is an MD5 over three parts: the hash of user, realm and password, then the nonces
  // with the request counter and qop, then the hash of method and path. A change to any of them,
  // or to their order, gives a different value.
  const std::string value =
      AuthorizationFor(*challenge, {"Mufasa", "Circle Of Life"}, "GET", "/dir/index.html", "0a4f113b");
  EXPECT_NE(value.find("response=\"6629fae49393a05397450978507c4ef1\""), std::string::npos) << value;
  EXPECT_NE(value.find("opaque=\"5ccc069c403ebaf9f0171e9517f40e41\""), std::string::npos);
}

TEST_F(HttpUrlLoaderTest, RequestsGoThroughTheConfiguredProxy) {
  TestServer proxy;
  // A request to a proxy carries the absolute URL in its request line, so the pattern has to match
  // more than paths. httplib cuts the query off request.path, which is why "?y" is absent from the
  // expected text.
  proxy.server().Get(".*", [](const httplib::Request& request, httplib::Response& response) {
    response.set_content("proxied " + request.path + " for " + request.get_header_value("Host"), "text/plain");
  });
  proxy.Start();
  context_->SetProxyConfig(
      Config(ProxyConfig::Mode::kFixedServers, "127.0.0.1:" + std::to_string(proxy.port()), "localhost"));

  // A name nobody resolves here: only the proxy's address is looked up.
  RecordingClient client;
  ipc::Remote<UrlLoader> loader;
  Start(Get("http://example.test/x?y"), client, loader);
  client.RunUntilComplete();
  ASSERT_EQ(client.completion->error_code, OK);
  EXPECT_EQ(client.body, "proxied http://example.test/x for example.test");

  std::vector<std::string> answers;
  for (const char* url : {"http://example.test/x", "http://localhost/"}) {
    // The answer comes through a callback, so each lookup gets its own loop and is finished before
    // the next begins; that keeps `answers` in the order of the URLs.
    base::RunLoop run_loop;
    context_->LookUpProxyForUrl(Url(url),
                                base::BindOnce(
                                    [](std::vector<std::string>* answers, base::OnceClosure quit, std::string answer) {
                                      answers->push_back(answer);
                                      std::move(quit).Run();
                                    },
                                    &answers, run_loop.QuitClosure()));
    run_loop.Run();
  }
  // example.test goes to the proxy, while localhost is on the bypass list and goes direct.
  EXPECT_EQ(answers, (std::vector<std::string>{"PROXY 127.0.0.1:" + std::to_string(proxy.port()), "DIRECT"}));

  // A PAC script is not evaluated here: loads fail with the mandatory-configuration code.
  context_->SetProxyConfig(Config(ProxyConfig::Mode::kPacScript));
  RecordingClient pac_client;
  ipc::Remote<UrlLoader> pac_loader;
  Start(Get("http://example.test/x"), pac_client, pac_loader);
  pac_client.RunUntilComplete();
  // The load must fail and not fall back to a direct connection.
  EXPECT_EQ(pac_client.completion->error_code, ERR_MANDATORY_PROXY_CONFIGURATION_FAILED);
}

TEST(ProxyConfigTest, ListsFollowTheRulesAndTheBypassList) {
  // A bare "p" becomes an HTTP proxy on port 80, and a scheme without a rule goes direct.
  // "<local>" covers names without a dot, such as "intranet". "*.b.test" has to match at the end
  // of the host, so "b.test.evil" still uses the proxy.
  const struct {
    ProxyConfig config;
    const char* url;
    std::string pac;
  } cases[] = {
      {Config(ProxyConfig::Mode::kDirect), "http://a.test/", "DIRECT"},
      {Config(ProxyConfig::Mode::kAutoDetect), "http://a.test/", "DIRECT"},
      {Config(ProxyConfig::Mode::kFixedServers, "http=h:1;https=s:2"), "http://a.test/", "PROXY h:1"},
      {Config(ProxyConfig::Mode::kFixedServers, "http=h:1;https=s:2"), "https://a.test/", "PROXY s:2"},
      {Config(ProxyConfig::Mode::kFixedServers, "http=h:1"), "https://a.test/", "DIRECT"},
      {Config(ProxyConfig::Mode::kFixedServers, "socks5://k:9"), "https://a.test/", "SOCKS5 k:9"},
      {Config(ProxyConfig::Mode::kFixedServers, "p", "*.b.test, <local>"), "http://x.b.test/", "DIRECT"},
      {Config(ProxyConfig::Mode::kFixedServers, "p", "*.b.test, <local>"), "http://intranet/", "DIRECT"},
      {Config(ProxyConfig::Mode::kFixedServers, "p", "*.b.test, <local>"), "http://b.test.evil/", "PROXY p:80"},
      {Config(ProxyConfig::Mode::kPacScript), "http://a.test/", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.url) + " " + c.config.rules);
    std::vector<ProxyServer> list;
    const int error = ResolveProxyList(c.config, Url(c.url), &list);
    // A failed resolution is compared as an empty string, which is how the kPacScript row says
    // that it expects an error.
    EXPECT_EQ(error == OK ? ToPacString(list) : std::string(), c.pac);
  }
}

// A CA and leaves made with openssl for this run.
class TestCertificates {
 public:
  // The CA comes first because its key signs both leaves. EXPECT is used here because a fatal
  // assertion returns from the function, which gtest does not support in constructors; the void
  // helpers may use ASSERT.
  TestCertificates() {
    EXPECT_TRUE(dir_.CreateUniqueTempDir());
    // The two extensions mark the certificate as a CA that may sign others, which verifiers
    // require of an issuer.
    Run("openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 -subj /CN=Test-CA "
        "-addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign");
    MakeLeaf("good", "subjectAltName=IP:127.0.0.1");
    MakeLeaf("other", "subjectAltName=DNS:other.test");
  }
  std::string Path(const std::string& name) const { return dir_.GetPath().Append(name).value(); }
  std::string ca_der() const {
    std::string pem;
    base::ReadFileToString(dir_.GetPath().Append("ca.pem"), &pem);
    return X509Certificate::CreateCertificateListFromPem(pem)[0]->der();
  }

 private:
  // The extension goes through a file because `openssl x509 -req` takes extensions from -extfile
  // and does not copy them from the request by default.
  void MakeLeaf(const std::string& name, const std::string& extension) {
    ASSERT_TRUE(base::WriteFile(dir_.GetPath().Append(name + ".ext"), extension + "\n"));
    Run("openssl req -newkey rsa:2048 -nodes -keyout " + name + ".key -out " + name + ".csr -subj /CN=" + name);
    Run("openssl x509 -req -in " + name + ".csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -out " + name +
        ".pem -extfile " + name + ".ext");
  }
  // Changes into the temporary directory first, so the bare file names in the commands end up
  // there. Output is discarded, so a failure prints the command instead.
  void Run(const std::string& command) {
    ASSERT_EQ(std::system(("cd " + dir_.GetPath().value() + " && " + command + " >/dev/null 2>&1").c_str()), 0)
        << command;
  }
  base::ScopedTempDir dir_;
};

TEST_F(HttpUrlLoaderTest, ServerCertificatesAreVerifiedBeforeAnythingIsSent) {
  base::ScopedTempDir state;
  ASSERT_TRUE(state.CreateUniqueTempDir());
  // Set before the user store is touched, so that per-user state written below this directory
  // disappears with the test.
  setenv("XDG_STATE_HOME", state.GetPath().value().c_str(), 1);
  TestCertificates certificates;
  TestServer good(std::make_unique<httplib::SSLServer>(certificates.Path("good.pem").c_str(),
                                                       certificates.Path("good.key").c_str()));
  TestServer other(std::make_unique<httplib::SSLServer>(certificates.Path("other.pem").c_str(),
                                                        certificates.Path("other.key").c_str()));
  for (TestServer* server : {&good, &other}) {
    server->server().Get("/", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("secret", "text/plain");
    });
    server->Start();
  }
  // Every call uses a new client and factory but the same context, so a root added between two
  // calls has to take effect without a new context.
  auto load = [&](TestServer& server) {
    RecordingClient client;
    ipc::Remote<UrlLoader> loader;
    Start(Get(server.Url("https", "/")), client, loader);
    client.RunUntilComplete();
    return std::make_pair(client.completion->error_code, client.body);
  };

  EXPECT_EQ(load(good), std::make_pair(static_cast<int>(ERR_CERT_AUTHORITY_INVALID), std::string()));
  // The handshake fails before any request is written, so the server must have recorded none.
  EXPECT_TRUE(good.seen().empty());
  ASSERT_TRUE(win::AddCertificateToUserStore("Root", certificates.ca_der()));
  EXPECT_EQ(load(good), std::make_pair(static_cast<int>(OK), std::string("secret")));
  // The issuer is trusted by now, so the name mismatch is what remains to be reported.
  EXPECT_EQ(load(other), std::make_pair(static_cast<int>(ERR_CERT_COMMON_NAME_INVALID), std::string()));
  EXPECT_TRUE(other.seen().empty());
  unsetenv("XDG_STATE_HOME");
}

// A forwarding proxy for CONNECT tunnels, written for the tests: it keeps each request head it was sent, and in
// its 407 mode asks for Basic credentials first.
class TunnelProxy {
 public:
  // Listens before the thread starts, so the port is known when the constructor returns and early
  // connections wait in the queue.
  explicit TunnelProxy(bool ask_for_credentials) : ask_for_credentials_(ask_for_credentials) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    listen(listener_, 8);
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Accept(); });
  }
  // shutdown() wakes the thread blocked in accept(). The descriptor is closed only after the join,
  // so its number cannot be reused while that thread may still call accept() on it.
  ~TunnelProxy() {
    shutdown(listener_, SHUT_RDWR);
    thread_.join();
    close(listener_);
  }
  int port() const { return port_; }
  std::vector<std::string> heads() {
    std::lock_guard<std::mutex> hold(lock_);
    return heads_;
  }

 private:
  // One thread per connection, all joined before this returns, so the destructor also waits for
  // tunnels that are still open.
  void Accept() {
    std::vector<std::thread> connections;
    while (true) {
      const int client = accept(listener_, nullptr, nullptr);
      if (client < 0) break;
      connections.emplace_back([this, client] { Serve(client); });
    }
    for (std::thread& connection : connections) connection.join();
  }
  // Reads the head one byte at a time up to the blank line, so that no byte meant for the tunnel
  // is swallowed. After the answer it only copies bytes both ways and never looks into the TLS
  // traffic.
  void Serve(int client) {
    std::string head;
    char byte;
    while (!head.ends_with("\r\n\r\n") && read(client, &byte, 1) == 1) head += byte;
    {
      // Recorded before any answer is sent, so a test that has seen its load complete will find
      // the head here.
      std::lock_guard<std::mutex> hold(lock_);
      heads_.push_back(head);
    }
    if (ask_for_credentials_ && head.find("Proxy-Authorization: Basic YWRhOnBhNTU=") == std::string::npos) {
      const std::string refusal =
          "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"px\"\r\n"
          "Content-Length: 0\r\nConnection: close\r\n\r\n";
      // The refusal closes the connection, so the client has to come back on a new one and its
      // retry is recorded as a second head.
      write(client, refusal.data(), refusal.size());
      close(client);
      return;
    }
    const size_t colon = head.find(':', 8);
    const int target_port = std::atoi(head.c_str() + colon + 1);
    const int target = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(target_port));
    connect(target, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    const std::string established = "HTTP/1.1 200 Connection established\r\n\r\n";
    write(client, established.data(), established.size());
    pollfd fds[2] = {{client, POLLIN, 0}, {target, POLLIN, 0}};
    char buffer[16384];
    // Ends the tunnel after 5 seconds without traffic in either direction.
    while (poll(fds, 2, 5000) > 0) {
      // The client's side goes first when both have data; the other is picked up by the next poll.
      // The same index then selects the opposite end for the write.
      const int from = (fds[0].revents & (POLLIN | POLLHUP)) ? 0 : 1;
      const ssize_t got = read(fds[from].fd, buffer, sizeof(buffer));
      // End of stream or an error on either side closes both.
      if (got <= 0) break;
      write(fds[1 - from].fd, buffer, static_cast<size_t>(got));
    }
    close(target);
    close(client);
  }

  const bool ask_for_credentials_;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::mutex lock_;
  std::vector<std::string> heads_;
};

TEST_F(HttpUrlLoaderTest, HttpsGoesThroughAProxyTunnelThatMayAskForCredentials) {
  base::ScopedTempDir state;
  ASSERT_TRUE(state.CreateUniqueTempDir());
  setenv("XDG_STATE_HOME", state.GetPath().value().c_str(), 1);
  TestCertificates certificates;
  // The server's certificate is verified through the tunnel as on a direct connection, so its CA
  // has to be trusted first.
  ASSERT_TRUE(win::AddCertificateToUserStore("Root", certificates.ca_der()));
  TestServer server(std::make_unique<httplib::SSLServer>(certificates.Path("good.pem").c_str(),
                                                         certificates.Path("good.key").c_str()));
  server.server().Get("/", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("tunnelled", "text/plain");
  });
  server.Start();

  for (bool ask : {false, true}) {
    SCOPED_TRACE(ask ? "with a 407" : "open");
    // Declared first in the round and so destroyed last, after the loader and client whose
    // connection it serves.
    TunnelProxy proxy(ask);
    context_->SetProxyConfig(Config(ProxyConfig::Mode::kFixedServers, "127.0.0.1:" + std::to_string(proxy.port())));
    ScriptedObserver observer;
    // Used only in the round with the 407; the open proxy never asks.
    observer.answers = {AuthCredentials{"ada", "pa55"}};
    RecordingClient client;
    ipc::Remote<UrlLoader> loader;
    Start(Get(server.Url("https", "/")), client, loader, observer.BindNewRemote());
    client.RunUntilComplete();
    EXPECT_EQ(client.completion->error_code, OK);
    EXPECT_EQ(client.body, "tunnelled");
    const std::vector<std::string> heads = proxy.heads();
    // With credentials required there are two CONNECT heads: the refused one and the retry.
    ASSERT_EQ(heads.size(), ask ? 2u : 1u);
    EXPECT_TRUE(heads.back().starts_with("CONNECT 127.0.0.1:" + std::to_string(server.port()) + " HTTP/1.1\r\n"))
        << heads.back();
    if (ask) {
      ASSERT_EQ(observer.asked.size(), 1u);
      // The challenge must name the proxy and its port, not the server behind it.
      EXPECT_TRUE(observer.asked[0].is_proxy);
      EXPECT_EQ(observer.asked[0].realm, "px");
      EXPECT_EQ(observer.asked[0].challenger_port, proxy.port());
    }
  }
  unsetenv("XDG_STATE_HOME");
}

// Loads held at every stage go with the network thread: their clients see their pipes close, nothing is left.
TEST_F(HttpUrlLoaderTest, StoppingTheNetworkThreadDropsLoadsWhereverTheyWait) {
  TestServer server;
  server.server().Get("/big", [](const httplib::Request&, httplib::Response& response) {
    // Large enough that the load is expected to be still unfinished while its client does not
    // read.
    response.set_content(std::string(8 * 1024 * 1024, 'b'), "text/plain");
  });
  server.server().Get("/moved",
                      [](const httplib::Request&, httplib::Response& response) { response.set_redirect("/big"); });
  server.server().Get("/locked", [](const httplib::Request&, httplib::Response& response) {
    response.status = 401;
    response.set_header("WWW-Authenticate", "Basic realm=\"r\"");
  });
  server.Start();
  ScriptedObserver observer;
  // The challenge is never answered, which leaves that load waiting for credentials.
  observer.hold = true;

  RecordingClient paused, redirected, challenged;
  paused.reading = false;
  ipc::Remote<UrlLoader> paused_loader, redirected_loader, challenged_loader;
  Start(Get(server.Url("http", "/big")), paused, paused_loader);
  Start(Get(server.Url("http", "/moved")), redirected, redirected_loader);
  Start(Get(server.Url("http", "/locked")), challenged, challenged_loader, observer.BindNewRemote());
  // Makes sure each load has reached its own stage before the stop: one with a body nobody reads,
  // one at a redirect not yet followed, one at an open challenge.
  paused.RunUntil([&] { return paused.head.has_value(); });
  redirected.RunUntil([&] { return !redirected.redirects.empty(); });
  challenged.RunUntil([&] { return !observer.held.empty(); });

  base::RunLoop all_gone;
  int gone = 0;
  for (ipc::Remote<UrlLoader>* loader : {&paused_loader, &redirected_loader, &challenged_loader}) {
    // Set before the stop, so that no disconnect is missed. The third one to arrive ends the loop,
    // in whatever order they come.
    loader->set_disconnect_handler(base::BindOnce(
        [](int* gone, base::OnceClosure quit) {
          if (++*gone == 3) std::move(quit).Run();
        },
        &gone, all_gone.QuitClosure()));
  }
  // TearDown calls Stop again, so a second call has to be harmless.
  NetworkThread::Stop();
  all_gone.Run();
  // The loads are dropped without a verdict: the closed pipe is the only sign, and no OnComplete
  // may have been sent.
  EXPECT_FALSE(paused.completion);
  EXPECT_FALSE(redirected.completion);
  EXPECT_FALSE(challenged.completion);
}

}  // namespace
}  // namespace net
