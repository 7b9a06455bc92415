/*
 * Runs two holders of the same user data folder inside one process to check how a second instance
 * finds the first, hands over its command line and learns the outcome. The lock file names a Unix
 * socket; the holder must take the lock and then start watching before it can answer there. Since
 * the holder answers on the test's thread, the other side runs on a second thread through
 * WhileServing. Raw socket messages cover input that a well-behaved instance would not send.
 */
#include "engine/content/browser/process_singleton.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/files/file_util.h"
#include "engine/base/files/scoped_temp_dir.h"
#include "engine/base/functional/bind.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "tests/support/scoped_environment_variable.h"

namespace content {
namespace {

// Puts the payload's length in front as four bytes in the machine's own byte order. The length
// leaves itself out: a 4-byte payload gives the number 4 and 8 bytes in total.
std::string Framed(std::string_view payload) {
  uint32_t size = static_cast<uint32_t>(payload.size());
  return std::string(reinterpret_cast<const char*>(&size), sizeof size) + std::string(payload);
}

// Connects to the holder's socket (named in the lock file), sends `bytes` and returns the answer byte, or 0
// when the holder closed without one.
char SendRaw(const base::FilePath& user_data_dir, const std::string& bytes) {
  std::string name;
  if (!base::ReadFileToString(user_data_dir.Append(ProcessSingleton::kLockFileName), &name)) return 0;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Zeroed first, so a name shorter than sun_path stays null-terminated after the copy.
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, name.data(), name.size());
  char answer = 0;
  // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE could end
  // the whole test program.
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size())) {
    // Blocks until the holder answers or closes, so calling this on the holder's own thread would
    // hang.
    if (read(fd, &answer, 1) != 1) answer = 0;
  }
  close(fd);
  return answer;
}

class ProcessSingletonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_dir_.CreateUniqueTempDir());
    // The command line belongs to the process and may have been set already, which is why the
    // tests compare with its current value and not with these words.
    if (!base::CommandLine::InitializedForCurrentProcess()) {
      const char* argv[] = {"program", "--flag", "x"};
      base::CommandLine::Init(3, argv);
    }
  }

  std::unique_ptr<ProcessSingleton> MakeSingleton(const base::FilePath& dir, std::vector<uint8_t> data, bool accept) {
    // The callback keeps a raw pointer to the fixture, which is fine because the tests hold their
    // singletons in locals that die before it. Singletons made by one test write to the same
    // received fields.
    return std::make_unique<ProcessSingleton>(
        "test", dir, data, true,
        base::BindRepeating(
            [](ProcessSingletonTest* test, bool accept, const base::CommandLine::StringVector& argv,
               const base::FilePath& working_directory, std::span<const uint8_t> additional_data) {
              test->received_argv_ = argv;
              test->received_directory_ = working_directory;
              test->received_data_.assign(additional_data.begin(), additional_data.end());
              return accept;
            },
            base::Unretained(this), accept));
  }

  // Runs `work` on another thread while this one answers, and returns what it returned.
  template <typename Result>
  Result WhileServing(base::OnceCallback<Result()> work) {
    // The loop and the result are locals that the thread uses by reference, so the join must come
    // before the return. It also makes the result visible to this thread.
    base::RunLoop run_loop;
    Result result{};
    std::thread other([&] {
      result = std::move(work).Run();
      // Ends the loop from the other thread once the work is done; until then this thread keeps
      // serving the holder's socket.
      run_loop.QuitClosure().Run();
    });
    run_loop.Run();
    other.join();
    return result;
  }

  base::SingleThreadTaskExecutor executor_;
  base::ScopedTempDir temp_dir_;
  // What the callback last received. It stays empty as long as no message has got through, which
  // the refusal test relies on.
  base::CommandLine::StringVector received_argv_;
  base::FilePath received_directory_;
  std::vector<uint8_t> received_data_;
};

TEST_F(ProcessSingletonTest, MessagesRoundTripAndMalformedOnesDoNotRead) {
  // The zero byte, the 255 and the empty argument show that fields are carried by length and not
  // ended by a terminator.
  const std::vector<uint8_t> data = {1, 0, 255};
  std::string good = ProcessSingleton::EncodeMessage({"prog", "", "a b"}, "/work", data);
  base::CommandLine::StringVector argv;
  std::string directory;
  std::vector<uint8_t> read_data;
  ASSERT_TRUE(ProcessSingleton::DecodeMessage(good, &argv, &directory, &read_data));
  EXPECT_EQ(argv, (base::CommandLine::StringVector{"prog", "", "a b"}));
  EXPECT_EQ(directory, "/work");
  EXPECT_EQ(read_data, data);

  std::string huge_count = good;
  // The argument count comes first, low byte first, so changing its fourth byte turns 3 into
  // 0x7f000003, about 2.1 billion. Decoding has to reject that against the bytes present.
  huge_count[3] = '\x7f';
  const std::string cases[] = {
      "",
      good.substr(0, good.size() - 1),                     // cut short
      good + "x",                                          // trailing bytes
      ProcessSingleton::EncodeMessage({}, "/work", data),  // no program
      huge_count,                                          // more arguments than bytes
      std::string("\x01\0\0\0\xff\xff\xff\xff", 8),        // a field larger than the payload
  };
  for (const std::string& payload : cases) {
    EXPECT_FALSE(ProcessSingleton::DecodeMessage(payload, &argv, &directory, &read_data)) << payload.size();
  }
}

TEST_F(ProcessSingletonTest, ASecondInstanceHandsOverItsCommandLineAndGetsTheLockOnceTheFirstIsGone) {
  const base::FilePath dir = temp_dir_.GetPath();
  auto first = MakeSingleton(dir, {}, /*accept=*/true);
  ASSERT_EQ(first->NotifyOtherProcessOrCreate(), ProcessSingleton::PROCESS_NONE);
  // Asking again keeps the lock.
  EXPECT_EQ(first->NotifyOtherProcessOrCreate(), ProcessSingleton::PROCESS_NONE);
  // Needed before the second instance calls, since the holder answers from its loop only once it
  // is watching.
  first->StartWatching();

  auto second = MakeSingleton(dir, {7, 8}, /*accept=*/true);
  // The second instance waits for an answer that this thread has to give, so a direct call here
  // would block both sides.
  EXPECT_EQ(
      WhileServing(base::BindOnce([](ProcessSingleton* s) { return s->NotifyOtherProcessOrCreate(); }, second.get())),
      ProcessSingleton::PROCESS_NOTIFIED);
  EXPECT_EQ(received_argv_, base::CommandLine::ForCurrentProcess()->argv());
  base::FilePath cwd;
  base::GetCurrentDirectory(&cwd);
  EXPECT_EQ(received_directory_, cwd);
  EXPECT_EQ(received_data_, (std::vector<uint8_t>{7, 8}));

  // Destroying the holder frees the lock. The same second object can then take it, and no serving
  // thread is needed because nobody is left to ask.
  first.reset();
  EXPECT_EQ(second->NotifyOtherProcessOrCreate(), ProcessSingleton::PROCESS_NONE);
}

TEST_F(ProcessSingletonTest, AHolderThatRefusesAnswersNo) {
  const base::FilePath dir = temp_dir_.GetPath();
  auto first = MakeSingleton(dir, {}, /*accept=*/false);
  ASSERT_EQ(first->NotifyOtherProcessOrCreate(), ProcessSingleton::PROCESS_NONE);
  first->StartWatching();
  auto second = MakeSingleton(dir, {}, true);
  // The refusal comes from the callback's false, and the caller sees it as a profile in use, not
  // as a lock it may take.
  EXPECT_EQ(
      WhileServing(base::BindOnce([](ProcessSingleton* s) { return s->NotifyOtherProcessOrCreate(); }, second.get())),
      ProcessSingleton::PROFILE_IN_USE);
}

TEST_F(ProcessSingletonTest, OversizedAndMalformedMessagesAreRefusedWithoutReachingTheCallback) {
  const base::FilePath dir = temp_dir_.GetPath();
  auto holder = MakeSingleton(dir, {}, /*accept=*/true);
  ASSERT_EQ(holder->NotifyOtherProcessOrCreate(), ProcessSingleton::PROCESS_NONE);
  holder->StartWatching();
  // Just the length prefix, announcing one byte more than the limit, with no payload behind it.
  // The holder must refuse on the number alone instead of waiting for the rest.
  std::string oversized(sizeof(uint32_t), '\0');
  uint32_t too_big = ProcessSingleton::kMaxMessageSize + 1;
  std::memcpy(oversized.data(), &too_big, sizeof too_big);
  const std::string messages[] = {
      oversized,
      Framed("not a message"),
      Framed(ProcessSingleton::EncodeMessage({"prog"}, "/", {})) + "extra",
  };
  for (const std::string& message : messages) {
    EXPECT_EQ(WhileServing(base::BindOnce(&SendRaw, dir, message)), ProcessSingleton::kRefusedAnswer);
  }
  // A valid message has at least one argument, so an empty list proves that the callback did not
  // run for the three bad ones.
  EXPECT_TRUE(received_argv_.empty());
  // The holder still answers a good message afterwards.
  EXPECT_EQ(WhileServing(base::BindOnce(&SendRaw, dir, Framed(ProcessSingleton::EncodeMessage({"prog"}, "/", {})))),
            ProcessSingleton::kAcceptedAnswer);
  EXPECT_EQ(received_argv_, (base::CommandLine::StringVector{"prog"}));
}

TEST_F(ProcessSingletonTest, ATooLongUserDataPathPutsTheSocketInAPrivateFolder) {
  // A folder name of 120 characters cannot fit in sun_path, which holds 108 bytes on Linux, so a
  // socket inside this folder is impossible.
  base::FilePath dir = temp_dir_.GetPath().Append(std::string(120, 'd'));
  ASSERT_TRUE(base::CreateDirectory(dir));
  // The runtime folder when it can be used, else the temporary folder.
  const std::optional<std::string> runtime_dirs[] = {temp_dir_.GetPath().value(),
                                                     temp_dir_.GetPath().Append("missing").value(), std::nullopt};
  for (const std::optional<std::string>& runtime_dir : runtime_dirs) {
    testing_support::ScopedEnvironmentVariable variable("XDG_RUNTIME_DIR", runtime_dir);
    auto holder = MakeSingleton(dir, {}, true);
    ASSERT_EQ(holder->NotifyOtherProcessOrCreate(), ProcessSingleton::PROCESS_NONE) << runtime_dir.value_or("unset");
    std::string name;
    // The name is read while the holder lives, because the checks after its reset need to know
    // where the socket was.
    ASSERT_TRUE(base::ReadFileToString(dir.Append(ProcessSingleton::kLockFileName), &name));
    // Strictly less, to leave room for the terminating null.
    EXPECT_LT(name.size(), sizeof(sockaddr_un{}.sun_path));
    EXPECT_TRUE(base::PathExists(base::FilePath(name)));
    holder.reset();
    EXPECT_FALSE(base::PathExists(base::FilePath(name)));
    // The folder made for the socket must go as well, or each run with a long path would leave an
    // empty one behind.
    EXPECT_FALSE(base::PathExists(base::FilePath(name).DirName()));
  }
}

}  // namespace
}  // namespace content
