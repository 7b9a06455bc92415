/*
 * Tests the client id's switch format, the watcher's choice of process, and how long
 * RunCrashHandlerMain waits. Real forked children act as clients, each held alive by a pipe, and
 * the handler's main runs on its own thread so the test can end the client or release the watcher
 * meanwhile. Whether the client had ended when main returned tells the two ways out of the wait
 * apart.
 */
#include "engine/crash/client_process_watcher.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "engine/base/files/file_util.h"
#include "engine/base/files/scoped_temp_dir.h"
#include "engine/base/process/command_line.h"
#include "engine/crash/client_data.h"
#include "engine/crash/crash_handler_main.h"

namespace crash {
namespace {

// A child process that runs until the test lets it go (or the test process ends).
class ClientProcess {
 public:
  // The child blocks reading a pipe that is never written to. Closing the parent's write end gives
  // it end of file, which lets it exit.
  ClientProcess() {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    pid_ = fork();
    if (pid_ == 0) {
      // The child must drop its own copy of the write end, or its read would never see end of
      // file.
      close(fds[1]);
      char byte;
      // Only an error, such as an interrupting signal, repeats the read; end of file returns 0 and
      // leaves the loop.
      while (read(fds[0], &byte, 1) < 0) {
      }
      // _exit skips the exit handlers and stream flushing inherited from the test process.
      _exit(0);
    }
    close(fds[0]);
    release_fd_ = fds[1];
  }
  // End has to come first, since Reap blocks until the child exits.
  ~ClientProcess() {
    End();
    Reap();
  }

  pid_t pid() const { return pid_; }
  void End() {
    if (release_fd_ >= 0) close(release_fd_);
    release_fd_ = -1;
  }
  // True when the client has ended, without reaping it.
  bool HasEnded() const {
    siginfo_t info = {};
    // WNOWAIT leaves the child for Reap to collect. With WNOHANG, waitid also returns 0 while the
    // child still runs, so the zeroed si_pid is what tells the cases apart.
    return waitid(P_PID, pid_, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid_;
  }
  void Reap() {
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }

 private:
  pid_t pid_ = 0;
  int release_fd_ = -1;
};

// Runs the handler's main on a thread; when it returns, records whether the client had ended by then.
class HandlerMainThread {
 public:
  HandlerMainThread(const base::FilePath& database, const ClientProcess* client) {
    thread_ = std::thread([this, database, client] {
      const base::CommandLine command_line(std::vector<std::string>{"kestrane", "--type=crash-handler"});
      result_ = RunCrashHandlerMain(command_line, database, "type", "crash-db-path");
      // Sampled right after main returns, before the test can end the client itself. This plain
      // field and result_ are safe to read only after Join; returned_ is atomic because it is
      // polled earlier.
      client_had_ended_ = client->HasEnded();
      returned_ = true;
    });
  }
  ~HandlerMainThread() { Join(); }

  bool returned() const { return returned_; }
  int Join() {
    if (thread_.joinable()) thread_.join();
    return result_;
  }
  bool client_had_ended() const { return client_had_ended_; }

 private:
  std::thread thread_;
  std::atomic<bool> returned_{false};
  int result_ = -1;
  bool client_had_ended_ = false;
};

TEST(ClientDataTest, CarriesAProcessIdInDecimal) {
  EXPECT_EQ(ClientData{1234}.ToSwitchValue(), "1234");
  EXPECT_EQ(ClientData::FromSwitchValue("1234")->client_process_id, 1234);
  // Signs, spaces, trailing characters and hex are refused, as are zero and a number too large for
  // 64 bits.
  for (const char* bad : {"", "0", "-5", "+5", " 5", "5 ", "12a", "0x10", "99999999999999999999"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ClientData::FromSwitchValue(bad));
  }
}

TEST(ClientProcessWatcherTest, WatchesOnlyAProcessThatExistsAndIsNotThisOne) {
  EXPECT_FALSE(ClientProcessWatcher().Initialize(base::Process()));
  EXPECT_FALSE(ClientProcessWatcher().Initialize(base::Process::Current()));

  ClientProcess ended;
  // Copied now because Reap resets the stored pid to 0.
  const pid_t ended_pid = ended.pid();
  ended.End();
  ended.Reap();
  EXPECT_FALSE(ClientProcessWatcher().Initialize(base::Process(ended_pid)));
}

TEST(CrashHandlerMainTest, WaitsForTheWatchedClientToEnd) {
  base::ScopedTempDir temp_dir;
  ASSERT_TRUE(temp_dir.CreateUniqueTempDir());
  const base::FilePath database = temp_dir.GetPath().Append("crash").Append("db");
  ClientProcess client;

  ClientProcessWatcher watcher;
  {
    // The watcher keeps a handle of its own.
    base::Process handle(client.pid());
    ASSERT_TRUE(watcher.Initialize(handle));
  }
  // The watcher is started before the handler thread, because without a watcher main returns at
  // once.
  watcher.Start();
  HandlerMainThread handler(database, &client);

  // Give a handler that would not wait the chance to return early; its return is then caught below.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(handler.returned());
  client.End();
  EXPECT_EQ(handler.Join(), 0);
  EXPECT_TRUE(handler.client_had_ended());
  EXPECT_TRUE(base::DirectoryExists(database));
}

TEST(CrashHandlerMainTest, ReleasingTheWatcherEndsTheWaitWhileTheClientRuns) {
  base::ScopedTempDir temp_dir;
  ASSERT_TRUE(temp_dir.CreateUniqueTempDir());
  ClientProcess client;
  ClientProcessWatcher watcher;
  ASSERT_TRUE(watcher.Initialize(base::Process(client.pid())));
  watcher.Start();
  HandlerMainThread handler(temp_dir.GetPath(), &client);

  // The client is still running here, so only the release can let Join finish.
  watcher.Release();
  EXPECT_EQ(handler.Join(), 0);
  EXPECT_FALSE(handler.client_had_ended());
}

TEST(CrashHandlerMainTest, WithoutAWatcherMakesTheDatabaseAndReturnsAtOnce) {
  base::ScopedTempDir temp_dir;
  ASSERT_TRUE(temp_dir.CreateUniqueTempDir());
  const base::CommandLine command_line(std::vector<std::string>{"kestrane", "--type=crash-handler"});
  const base::FilePath database = temp_dir.GetPath().Append("db");
  EXPECT_EQ(RunCrashHandlerMain(command_line, database, "type", "crash-db-path"), 0);
  EXPECT_TRUE(base::DirectoryExists(database));

  // An empty path, or one below a regular file, cannot become a directory, so main returns 1.
  EXPECT_EQ(RunCrashHandlerMain(command_line, base::FilePath(), "type", "crash-db-path"), 1);
  ASSERT_TRUE(base::WriteFile(temp_dir.GetPath().Append("file"), "x"));
  EXPECT_EQ(RunCrashHandlerMain(command_line, temp_dir.GetPath().Append("file").Append("db"), "type", "crash-db-path"),
            1);
}

}  // namespace
}  // namespace crash
