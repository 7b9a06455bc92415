/*
 * Tests downloads from the request to the file on disk, against a small server that can delay, cut
 * short or mislabel its answers. A typical test sets a target path on the delegate, creates an
 * ItemWatcher, starts a download and runs the loop until the item settles. Bytes collect in an
 * intermediate file that takes the target's name at completion. The server records the requests it
 * gets, which shows what a resume asked for. Its handlers run on the server's thread, so what they
 * share with a test is either constant or atomic.
 */
#include "engine/content/browser/download/download_item.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/files/file_util.h"
#include "engine/base/files/scoped_temp_dir.h"
#include "engine/base/functional/bind.h"
#include "engine/base/strings/string_util.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/base/task/task_runner.h"
#include "engine/base/task/thread_pool.h"
#include "engine/content/browser/browser_context.h"
#include "engine/content/browser/download/download_manager.h"
#include "engine/content/browser/download/download_manager_delegate.h"
#include "engine/net/network_context.h"
#include "engine/net/network_thread.h"
#include "engine/net/shared_url_loader_factory.h"

namespace content {
namespace {

// What the server answers one request with: the head as written, then the body in pieces, closing the
// connection early when `close_after` bytes of the body went.
struct Answer {
  std::string head;
  std::string body;
  // The default sends the whole body, since Serve takes the smaller of this value and the body's
  // size.
  size_t close_after = std::string::npos;
  // Slept after each piece of at most 64 KiB, so that a test can step in while the body is under
  // way.
  int piece_delay_ms = 0;
};

struct SeenRequest {
  std::string path;
  // Names are kept as the client wrote them, so a lookup such as find("Range") depends on letter
  // case. A repeated header keeps its last value.
  std::map<std::string, std::string> headers;
};

// A loopback HTTP/1.1 server on a thread of its own, one request per connection, that answers exactly as the
// test says: the test owns every status, header and byte.
class RawServer {
 public:
  using Handler = std::function<Answer(const SeenRequest&)>;

  explicit RawServer(Handler handler) : handler_(std::move(handler)) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is left at 0, so the system picks a free one and getsockname reads it back for
    // Url().
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    listen(listener_, 8);
    // Started in the body, not in the initializer list: Serve uses lock_ and seen_, which are
    // declared after thread_ and would not be built yet.
    thread_ = std::thread([this] { Serve(); });
  }
  ~RawServer() {
    // Set before the listener is shut down, so that Serve, once woken, leaves both its accept loop
    // and its sending loop.
    stopping_ = true;
    // On Linux this wakes an accept that is blocked on the listener; it then fails and Serve
    // returns, which lets the join finish.
    shutdown(listener_, SHUT_RDWR);
    close(listener_);
    thread_.join();
  }

  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  std::vector<SeenRequest> seen() {
    // The server thread may be appending at this moment, so the caller gets a copy made under the
    // lock.
    std::lock_guard<std::mutex> hold(lock_);
    return seen_;
  }

 private:
  void Serve() {
    while (!stopping_) {
      const int connection = accept(listener_, nullptr, nullptr);
      if (connection < 0) return;
      std::string request;
      char buffer[4096];
      // A request can arrive in several reads. The blank line ends its head, and nothing beyond it
      // is waited for.
      while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t got = read(connection, buffer, sizeof(buffer));
        if (got <= 0) break;
        request.append(buffer, static_cast<size_t>(got));
      }
      SeenRequest seen;
      const size_t line_end = request.find("\r\n");
      const std::string line = request.substr(0, line_end);
      const size_t first_space = line.find(' ');
      // The path lies between the first and the last space: in "GET /file HTTP/1.1" these are at 3
      // and 9, so five characters from 4 on give "/file".
      seen.path = line.substr(first_space + 1, line.rfind(' ') - first_space - 1);
      size_t at = line_end + 2;
      while (at < request.size()) {
        const size_t end = request.find("\r\n", at);
        // Finding the next line end right at the current position means an empty line, the end of
        // the headers.
        if (end == at || end == std::string::npos) break;
        const std::string header = request.substr(at, end - at);
        const size_t colon = header.find(':');
        seen.headers[header.substr(0, colon)] =
            std::string(base::TrimWhitespaceASCII(header.substr(colon + 1), base::TRIM_ALL));
        at = end + 2;
      }
      {
        // Recorded before the answer goes out, so a test that has seen a response also finds its
        // request in seen().
        std::lock_guard<std::mutex> hold(lock_);
        seen_.push_back(seen);
      }
      const Answer answer = handler_(seen);
      Send(connection, answer.head);
      // When this is less than the body, the connection closes although Content-Length in the head
      // promised more, which is how a dropped connection is played.
      const size_t limit = std::min(answer.close_after, answer.body.size());
      // Checking stopping_ between pieces spares the destructor from waiting for the rest of a
      // slow body.
      for (size_t sent = 0; sent < limit && !stopping_;) {
        const size_t piece = std::min<size_t>(64 * 1024, limit - sent);
        // Sending fails once the client has closed its side, as after a cancel; the server then
        // goes on to the next connection.
        if (!Send(connection, answer.body.substr(sent, piece))) break;
        sent += piece;
        if (answer.piece_delay_ms) std::this_thread::sleep_for(std::chrono::milliseconds(answer.piece_delay_ms));
      }
      close(connection);
    }
  }
  static bool Send(int connection, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      // send may take fewer bytes than offered, hence the loop. MSG_NOSIGNAL turns a closed peer
      // into an error result instead of a SIGPIPE that would end the test process.
      const ssize_t wrote = send(connection, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (wrote <= 0) return false;
      done += static_cast<size_t>(wrote);
    }
    return true;
  }

  Handler handler_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
  std::mutex lock_;
  std::vector<SeenRequest> seen_;
};

std::string Head(int status, const std::string& reason, const std::vector<std::string>& headers) {
  // Serve closes the connection after one answer, so the head announces it and the client does not
  // try to reuse the connection.
  std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nConnection: close\r\n";
  for (const std::string& header : headers) head += header + "\r\n";
  return head + "\r\n";
}

std::string Body(size_t size, char seed) {
  std::string body(size, '\0');
  // The bytes depend on position and seed, so lost, repeated or mixed pieces show in a comparison.
  // With seed 'a' the first three are 'a' plus 0, 31 and 62; the i / 4096 term shifts the pattern
  // from one 4 KiB block to the next.
  for (size_t i = 0; i < size; ++i) body[i] = static_cast<char>(seed + (i * 31 + i / 4096) % 97);
  return body;
}

// A resource with ETag and Last-Modified that honours a Range with a matching If-Range (as `honour` says).
Answer ServeResource(const SeenRequest& request, const std::string& body, const std::string& etag, int delay_ms,
                     size_t close_after = std::string::npos) {
  std::vector<std::string> validators;
  if (!etag.empty()) validators.push_back("ETag: " + etag);
  validators.push_back("Last-Modified: Mon, 07 Dec 2026 10:00:00 GMT");
  auto range = request.headers.find("Range");
  auto if_range = request.headers.find("If-Range");
  // A part is sent only when If-Range equals the current tag. If the tag has changed since, the
  // request falls through to a 200 with the whole new body.
  if (range != request.headers.end() && if_range != request.headers.end() && if_range->second == etag) {
    // Skips the six characters of "bytes="; stoul then stops at the dash, so "bytes=700000-" gives
    // 700000.
    const size_t first = std::stoul(range->second.substr(6));
    std::vector<std::string> headers = validators;
    headers.push_back("Content-Length: " + std::to_string(body.size() - first));
    // Content-Range names the last byte and not a count: from byte 1 of a 4-byte body it says
    // "bytes 1-3/4", with a Content-Length of 3.
    headers.push_back("Content-Range: bytes " + std::to_string(first) + "-" + std::to_string(body.size() - 1) + "/" +
                      std::to_string(body.size()));
    // A partial answer is sent whole; close_after applies only to the 200 below.
    return {Head(206, "Partial Content", headers), body.substr(first), std::string::npos, delay_ms};
  }
  std::vector<std::string> headers = validators;
  headers.push_back("Content-Type: application/octet-stream");
  headers.push_back("Content-Length: " + std::to_string(body.size()));
  return {Head(200, "OK", headers), body, close_after, delay_ms};
}

class TestDelegate : public DownloadManagerDelegate {
 public:
  void GetNextId(DownloadIdCallback callback) override { std::move(callback).Run(next_id_++); }
  // The callback runs before this returns, so the target is settled without a dialog or a later
  // task.
  bool DetermineDownloadTarget(DownloadItem* item, DownloadTargetCallback* callback) override {
    ++target_requests;
    DownloadItem::TargetInfo target;
    target.target_path = target_;
    // An empty path plays a save dialog that the user closed.
    if (target_.empty()) target.interrupt_reason = DownloadInterruptReason::kUserCanceled;
    std::move(*callback).Run(std::move(target));
    return true;
  }
  void Shutdown() override { shut_down = true; }

  void set_target(base::FilePath target) { target_ = std::move(target); }
  int target_requests = 0;
  bool shut_down = false;

 private:
  uint32_t next_id_ = 1;
  base::FilePath target_;
};

class DownloadContext : public BrowserContext {
 public:
  explicit DownloadContext(scoped_refptr<net::SharedUrlLoaderFactory> factory) : factory_(std::move(factory)) {}
  // Members are destroyed only after this body, so the delegate and the factory still exist while
  // the services go down.
  ~DownloadContext() override { DestroyKeyedServices(); }

  bool IsOffTheRecord() const override { return true; }
  base::FilePath GetPath() const override { return base::FilePath(); }
  scoped_refptr<net::SharedUrlLoaderFactory> GetUrlLoaderFactory() override { return factory_; }
  DownloadManagerDelegate* GetDownloadManagerDelegate() override { return &delegate; }

  TestDelegate delegate;

 private:
  scoped_refptr<net::SharedUrlLoaderFactory> factory_;
};

// Hears an item's updates and runs `on_update` on each.
class ItemWatcher : public DownloadItem::Observer, public DownloadManager::Observer {
 public:
  // Observing starts here, so the watcher has to exist before the download does, or it misses the
  // creation notice and item stays null.
  explicit ItemWatcher(DownloadManager* manager) : manager_(manager) { manager_->AddObserver(this); }
  ~ItemWatcher() override {
    if (item) item->RemoveObserver(this);
    manager_->RemoveObserver(this);
  }

  void OnDownloadCreated(DownloadManager*, DownloadItem* created) override {
    item = created;
    item->AddObserver(this);
    // Runs last because the hook may remove the item, which sets the item member back to null.
    if (on_created) on_created(created);
  }
  void OnDownloadUpdated(DownloadItem* updated) override {
    states.push_back(updated->GetState());
    if (on_update) on_update(updated);
  }
  // Clearing the pointer keeps the destructor and RunUntilSettled from touching an item that is
  // gone.
  void OnDownloadDestroyed(DownloadItem*) override { item = nullptr; }

  // Until the item is done, or interrupted when `or_interrupted`.
  void RunUntilSettled(bool or_interrupted = false) {
    // Looks again every 10 ms instead of waiting for an update, as there may be no item to observe
    // yet. IsDone also covers an interruption that cannot be resumed; one that can be resumed ends
    // the wait only with or_interrupted.
    while (!item || !(item->IsDone() || (or_interrupted && item->GetState() == DownloadItem::INTERRUPTED))) {
      base::RunLoop run_loop;
      base::SingleThreadTaskRunner::CurrentDefaultHandle::Get()->PostDelayedTask(run_loop.QuitClosure(),
                                                                                 base::TimeDelta::FromMilliseconds(10));
      run_loop.Run();
    }
  }

  DownloadItem* item = nullptr;
  std::vector<int> states;
  std::function<void(DownloadItem*)> on_created;
  std::function<void(DownloadItem*)> on_update;

 private:
  DownloadManager* const manager_;
};

class DownloadItemTest : public testing::Test {
 protected:
  void SetUp() override {
    base::ThreadPoolInstance::Create("DownloadItemTest");
    base::ThreadPoolInstance::Get()->Start({2});
    ASSERT_TRUE(folder_.CreateUniqueTempDir());
    // One end of the pipe goes to the network context and the other into the factory that the
    // browser context hands out, so downloads pass through the real network code to the loopback
    // server.
    ipc::PendingRemote<net::UrlLoaderFactory> factory;
    network_.CreateUrlLoaderFactory(factory.InitWithNewPipeAndPassReceiver(), {});
    context_ = std::make_unique<DownloadContext>(base::MakeRefCounted<net::SharedUrlLoaderFactory>(std::move(factory)));
    manager_ = DownloadManager::GetForBrowserContext(context_.get());
  }
  void TearDown() override {
    // The context goes while the network thread and the pool still run, and the loop then handles
    // what was posted back to this thread before the pool is destroyed. For a test that already
    // dropped its context this line does nothing.
    context_.reset();
    net::NetworkThread::Stop();
    base::RunLoop().RunUntilIdle();
    base::ThreadPoolInstance::Destroy();
  }

  void Download(const std::string& url) {
    manager_->DownloadUrl(std::make_unique<DownloadUrlParameters>(net::Url(url), 0, 0, 0));
  }
  base::FilePath Target(const std::string& name) { return folder_.GetPath().Append(name); }
  static std::string Read(const base::FilePath& path) {
    std::string contents;
    base::ReadFileToString(path, &contents);
    return contents;
  }

  base::SingleThreadTaskExecutor executor_;
  base::ScopedTempDir folder_;
  net::NetworkContext network_;
  std::unique_ptr<DownloadContext> context_;
  DownloadManager* manager_ = nullptr;
};

TEST_F(DownloadItemTest, BytesGoToTheIntermediateFileThatTakesTheTargetsNameOnlyWhenComplete) {
  const std::string body = Body(2 * 1024 * 1024, 'a');
  RawServer server([&](const SeenRequest& request) {
    // The redirect gives the item a chain of two URLs, and its relative, percent-encoded address
    // has to come out resolved and with its escapes unchanged.
    if (request.path == "/go")
      return Answer{Head(302, "Found", {"Location: /files/r%C3%A9sum%C3%A9.bin", "Content-Length: 0"}), ""};
    // 2 MiB makes 32 pieces, so 10 ms after each spreads the body over at least 320 ms and updates
    // arrive while it is still coming in.
    return ServeResource(request, body, "\"v1\"", 10);
  });
  const base::FilePath target = Target("out.bin");
  context_->delegate.set_target(target);
  ItemWatcher watcher(manager_);
  bool target_seen_early = false;
  bool intermediate_seen = false;
  // Looks at the disk during the transfer, since the state after completion could not show whether
  // the final name had appeared too soon.
  watcher.on_update = [&](DownloadItem* item) {
    if (item->GetState() != DownloadItem::IN_PROGRESS || item->GetReceivedBytes() == 0) return;
    target_seen_early |= base::PathExists(target);
    intermediate_seen |= item->GetFullPath() == DownloadItem::IntermediatePathFor(target);
  };
  Download(server.Url("/go"));
  watcher.RunUntilSettled();

  DownloadItem* item = watcher.item;
  ASSERT_TRUE(item);
  EXPECT_EQ(item->GetId(), 1u);
  EXPECT_EQ(item->GetState(), DownloadItem::COMPLETE);
  EXPECT_FALSE(target_seen_early);
  EXPECT_TRUE(intermediate_seen);
  EXPECT_EQ(Read(target), body);
  // The intermediate file was renamed, not copied, so nothing is left under its name.
  EXPECT_FALSE(base::PathExists(DownloadItem::IntermediatePathFor(target)));
  // The chain holds the requested URL and the one it led to; GetUrl gives the last.
  ASSERT_EQ(item->GetUrlChain().size(), 2u);
  EXPECT_EQ(item->GetUrl().spec(), server.Url("/files/r%C3%A9sum%C3%A9.bin"));
  EXPECT_EQ(item->GetETag(), "\"v1\"");
  EXPECT_EQ(item->GetLastModifiedTime(), "Mon, 07 Dec 2026 10:00:00 GMT");
  EXPECT_EQ(item->GetMimeType(), "application/octet-stream");
  EXPECT_EQ(item->GetReceivedBytes(), static_cast<int64_t>(body.size()));
  EXPECT_EQ(item->PercentComplete(), 100);
  EXPECT_FALSE(item->GetEndTime().is_null());
  EXPECT_EQ(context_->delegate.target_requests, 1);
}

// How a resume after a pause or a dropped connection goes, by what the server does.
TEST_F(DownloadItemTest, AResumeAppendsOnlyWhatTheSameVersionSendsFromWhereTheFileEnds) {
  struct ResumeCase {
    const char* what;
    std::string etag;
    // The server drops the first connection after 1 MiB instead of the test pausing.
    bool drop;
    // The server's version changes while the download waits.
    bool change_version;
    // The server answers the Range with a 206 that starts at 0.
    bool wrong_range;
    // True also for the cases where the answer then forces a fresh start: the client asks for the
    // rest before it knows that it cannot use it.
    bool expect_range_sent;
  };
  // In HTTP, If-Range takes only a strong tag. A weak one therefore gives no way to ask for the
  // rest of the same version, and the whole body is fetched again.
  const ResumeCase cases[] = {
      {"a pause, the same ETag: a 206 appended", "\"v1\"", false, false, false, true},
      {"a changed ETag: a 200, the new body", "\"v1\"", false, true, false, true},
      {"a 206 starting elsewhere: started over", "\"v1\"", false, false, true, true},
      {"a weak ETag: no Range, started over", "W/\"v1\"", false, false, false, false},
      {"a dropped connection: interrupted, then resumed", "\"v1\"", true, false, false, true},
  };
  const size_t kSize = 4 * 1024 * 1024;
  for (const ResumeCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Two seeds, so a file that joins the start of one version to the end of the other matches
    // neither.
    const std::string first_body = Body(kSize, 'a');
    const std::string second_body = Body(kSize, 'k');
    // Written by the test and read on the server's thread.
    std::atomic<bool> changed{false};
    std::atomic<int> requests{0};
    RawServer server([&](const SeenRequest& request) {
      const int number = requests++;
      const std::string& body = changed ? second_body : first_body;
      const std::string etag = changed ? "\"v2\"" : c.etag;
      // This answer claims to start at 0 although a later start was asked for. Appending it would
      // put the beginning of the body into the file a second time.
      if (number > 0 && c.wrong_range && request.headers.count("Range")) {
        return Answer{Head(206, "Partial Content",
                           {"ETag: " + etag, "Content-Length: " + std::to_string(kSize),
                            "Content-Range: bytes 0-" + std::to_string(kSize - 1) + "/" + std::to_string(kSize)}),
                      body};
      }
      // Only the first answer is slowed, to leave time for the pause, or cut at 1 MiB; later ones
      // are whole and without delay.
      return ServeResource(request, body, etag, number == 0 && !c.drop ? 5 : 0,
                           number == 0 && c.drop ? 1024 * 1024 : std::string::npos);
    });
    const base::FilePath target = Target("resume.bin");
    // The cases share one path, and the finished file of the previous case would fail the check
    // that no target exists yet.
    base::DeleteFile(target);
    context_->delegate.set_target(target);
    ItemWatcher watcher(manager_);
    int64_t paused_at = -1;
    watcher.on_update = [&](DownloadItem* item) {
      // Pauses once, at the first update that counts at least 1 MiB; after that paused_at is no
      // longer negative.
      if (!c.drop && paused_at < 0 && item->GetReceivedBytes() >= 1024 * 1024) {
        item->Pause();
        paused_at = item->GetReceivedBytes();
      }
    };
    Download(server.Url("/file"));
    if (c.drop) {
      watcher.RunUntilSettled(/*or_interrupted=*/true);
      ASSERT_EQ(watcher.item->GetState(), DownloadItem::INTERRUPTED);
      EXPECT_TRUE(watcher.item->CanResume());
      EXPECT_FALSE(watcher.item->IsDone());
      paused_at = watcher.item->GetReceivedBytes();
      // What arrived before the drop counts in full, so the resume can start exactly there.
      EXPECT_EQ(paused_at, 1024 * 1024);
    } else {
      while (paused_at < 0) base::RunLoop().RunUntilIdle();
      EXPECT_TRUE(watcher.item->IsPaused());
      // Pausing does not change the state: the item is still in progress, and IsPaused tells the
      // difference.
      EXPECT_EQ(watcher.item->GetState(), DownloadItem::IN_PROGRESS);
    }
    EXPECT_FALSE(base::PathExists(target));
    // The file sequence has written what was counted before the resume looks at its size.
    if (c.change_version) changed = true;
    watcher.on_update = nullptr;
    watcher.item->Resume(true);
    watcher.RunUntilSettled();
    EXPECT_EQ(watcher.item->GetState(), DownloadItem::COMPLETE);
    const std::string written = Read(target);
    // Compared with == inside EXPECT_TRUE so that a failure does not print two bodies of 4 MiB.
    EXPECT_TRUE(written == (c.change_version ? second_body : first_body)) << "the file mixes versions or is short";
    const std::vector<SeenRequest> seen = server.seen();
    // Entry 0 is the first download and entry 1 the resume. More may follow when the item starts
    // over.
    ASSERT_GE(seen.size(), 2u);
    auto range = seen[1].headers.find("Range");
    EXPECT_EQ(range != seen[1].headers.end(), c.expect_range_sent);
    if (c.expect_range_sent && range != seen[1].headers.end()) {
      // The range is open-ended and begins at the received count: "bytes=1048576-" after the drop
      // at 1 MiB.
      EXPECT_EQ(range->second, "bytes=" + std::to_string(paused_at) + "-");
      EXPECT_EQ(seen[1].headers.at("If-Range"), "\"v1\"");
    }
    watcher.item->Remove();
  }
}

TEST_F(DownloadItemTest, CancellingDeletesTheIntermediateFileAndKeepsWhatWasAtTheTarget) {
  const std::string body = Body(4 * 1024 * 1024, 'c');
  RawServer server([&](const SeenRequest& request) { return ServeResource(request, body, "\"v1\"", 5); });
  const base::FilePath target = Target("keep.txt");
  // A file already under the target's name must survive, because a cancelled download never
  // reaches the rename.
  base::WriteFile(target, "keep me");
  context_->delegate.set_target(target);
  ItemWatcher watcher(manager_);
  watcher.on_update = [&](DownloadItem* item) {
    // Cancels at the first bytes. The state check keeps updates that follow the cancel from
    // cancelling again.
    if (item->GetReceivedBytes() > 0 && item->GetState() == DownloadItem::IN_PROGRESS) item->Cancel(true);
  };
  Download(server.Url("/file"));
  watcher.RunUntilSettled();
  EXPECT_EQ(watcher.item->GetState(), DownloadItem::CANCELLED);
  EXPECT_EQ(watcher.item->GetLastReason(), DownloadInterruptReason::kUserCanceled);
  manager_->Shutdown();
  context_.reset();  // the file sequence runs what the item posted
  // The intermediate file is deleted on a pool sequence, so the pool is shut down before the disk
  // is checked.
  base::ThreadPoolInstance::Get()->Shutdown();
  EXPECT_EQ(Read(target), "keep me");
  EXPECT_FALSE(base::PathExists(DownloadItem::IntermediatePathFor(target)));
}

TEST_F(DownloadItemTest, TargetsThatCannotBeHadEndTheItem) {
  const std::string body = Body(64 * 1024, 'e');
  RawServer server([&](const SeenRequest& request) { return ServeResource(request, body, "\"v1\"", 0); });
  {
    // No target (a cancelled dialog): cancelled.
    context_->delegate.set_target(base::FilePath());
    ItemWatcher watcher(manager_);
    Download(server.Url("/file"));
    watcher.RunUntilSettled();
    EXPECT_EQ(watcher.item->GetState(), DownloadItem::CANCELLED);
    EXPECT_EQ(watcher.item->GetLastReason(), DownloadInterruptReason::kUserCanceled);
  }
  {
    // A folder that does not exist: interrupted for good, nothing under the final name.
    const base::FilePath target = Target("missing").Append("out.bin");
    context_->delegate.set_target(target);
    ItemWatcher watcher(manager_);
    Download(server.Url("/file"));
    watcher.RunUntilSettled();
    EXPECT_EQ(watcher.item->GetState(), DownloadItem::INTERRUPTED);
    EXPECT_FALSE(watcher.item->CanResume());
    EXPECT_EQ(watcher.item->GetLastReason(), DownloadInterruptReason::kFileFailed);
    EXPECT_FALSE(base::PathExists(target));
  }
  {
    // Removing the item while it is announced: it goes, and no target is asked for.
    const int asked = context_->delegate.target_requests;
    ItemWatcher watcher(manager_);
    // The watcher's item is null both before the creation and after the removal, so a separate
    // variable tells when the hook has run.
    bool removed = false;
    // The hook removes the item from inside the manager's creation notice, so the manager must not
    // go on using it when the observers return.
    watcher.on_created = [&](DownloadItem* item) {
      item->Cancel(true);
      item->Remove();
      removed = true;
    };
    Download(server.Url("/file"));
    while (!removed) base::RunLoop().RunUntilIdle();
    EXPECT_EQ(watcher.item, nullptr);
    EXPECT_EQ(context_->delegate.target_requests, asked);
  }
}

TEST_F(DownloadItemTest, ARecreatedItemResumesFromItsFileWhenTheFileHoldsWhatItSays) {
  const std::string body = Body(2 * 1024 * 1024, 'r');
  RawServer server([&](const SeenRequest& request) { return ServeResource(request, body, "\"v1\"", 0); });
  for (const bool file_matches : {true, false}) {
    SCOPED_TRACE(file_matches ? "the file's size is the received count" : "the file is shorter");
    const base::FilePath target = Target(file_matches ? "recreated.bin" : "short.bin");
    // The item below claims 700000 bytes in both rounds. In the second the file holds only 1000,
    // so appending from 700000 would leave out 699000 bytes; the item has to notice and fetch
    // everything anew.
    base::WriteFile(DownloadItem::IntermediatePathFor(target), body.substr(0, file_matches ? 700000 : 1000));
    DownloadItem::CreateInfo info;
    info.url_chain.push_back(net::Url(server.Url("/file")));
    info.target_path = target;
    // The same tag the server sends, so its If-Range check accepts the resume.
    info.etag = "\"v1\"";
    info.received_bytes = 700000;
    info.total_bytes = static_cast<int64_t>(body.size());
    info.state = DownloadItem::INTERRUPTED;
    // A timeout leaves the item resumable, unlike the file failure in the test above.
    info.interrupt_reason = DownloadInterruptReason::kNetworkTimeout;
    // Made before the item, since RunUntilSettled waits for the item that the creation notice
    // brings.
    ItemWatcher watcher(manager_);
    DownloadItem* item = manager_->CreateDownloadItem(info);
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->CanResume());
    item->Resume(true);
    watcher.RunUntilSettled();
    EXPECT_EQ(item->GetState(), DownloadItem::COMPLETE);
    EXPECT_TRUE(Read(target) == body);
    // One server serves both rounds, so only the last request belongs to this one.
    EXPECT_EQ(server.seen().back().headers.count("Range"), file_matches ? 1u : 0u);
  }
}

TEST_F(DownloadItemTest, ShutdownInterruptsRunningItemsKeepsTheirFilesAndEndsTheDelegatesService) {
  const std::string body = Body(4 * 1024 * 1024, 's');
  RawServer server([&](const SeenRequest& request) { return ServeResource(request, body, "\"v1\"", 10); });
  const base::FilePath target = Target("running.bin");
  context_->delegate.set_target(target);
  ItemWatcher watcher(manager_);
  Download(server.Url("/file"));
  while (!watcher.item || watcher.item->GetReceivedBytes() == 0) base::RunLoop().RunUntilIdle();
  manager_->Shutdown();
  // Checked without running the loop: the items are interrupted inside Shutdown itself.
  EXPECT_EQ(watcher.item->GetState(), DownloadItem::INTERRUPTED);
  EXPECT_EQ(watcher.item->GetLastReason(), DownloadInterruptReason::kUserShutdown);
  EXPECT_TRUE(context_->delegate.shut_down);
  // Counted after the shutdown, so the check below sees only whether the new download got as far
  // as asking for a target.
  const int asked = context_->delegate.target_requests;
  Download(server.Url("/file"));
  // A manager that was shut down takes no recreated items either.
  EXPECT_EQ(manager_->CreateDownloadItem({}), nullptr);
  base::RunLoop().RunUntilIdle();
  EXPECT_EQ(context_->delegate.target_requests, asked);
  context_.reset();
  // Ends the pending file work before the disk is looked at.
  base::ThreadPoolInstance::Get()->Shutdown();
  // A cancel deletes this file, but a shutdown keeps it, since a recreated item resumes from it.
  EXPECT_TRUE(base::PathExists(DownloadItem::IntermediatePathFor(target)));
  EXPECT_FALSE(base::PathExists(target));
}

}  // namespace
}  // namespace content
