/*
 * Exercises a preference store that holds its values in memory and keeps them in one JSON file.
 * Most tests read first, then change values, which leaves a write pending; a commit, the end of a
 * delay or the destruction of the store then puts the whole contents on disk. The base fixture
 * uses a real thread pool and waits for commit replies on a run loop, while the fixture derived
 * from it drives timer and file work with a mock clock. Results are judged on the file and often
 * on the folder's listing too, since leftover temporaries matter as much as the contents.
 */
#include "engine/prefs/pref_json_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/base/files/file_util.h"
#include "engine/base/files/scoped_temp_dir.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/base/task/thread_pool.h"
#include "engine/base/test/test_mock_time_task_runner.h"
#include "engine/base/values/json_reader.h"
#include "engine/prefs/pref_path.h"

namespace {

using base::Value;
using prefs::JsonPrefStore;
using prefs::PrefReadError;

class JsonPrefStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pool has to run before MakeStore asks it for a task runner.
    base::ThreadPoolInstance::Create("PrefTest");
    base::ThreadPoolInstance::Get()->Start({2});
    ASSERT_TRUE(temp_dir_.CreateUniqueTempDir());
    path_ = temp_dir_.GetPath().Append("prefs.json");
  }
  // Runs after the locals of the test body are gone, so a store destroyed at the end of a test
  // still finds the pool.
  void TearDown() override { base::ThreadPoolInstance::Destroy(); }

  scoped_refptr<JsonPrefStore> MakeStore() {
    // MayBlock is declared because the tasks on this runner read and write files.
    return base::MakeRefCounted<JsonPrefStore>(path_, base::ThreadPool::CreateSequencedTaskRunner({base::MayBlock()}));
  }

  // The reply quits the loop once the write is done. It has to come even when nothing was pending,
  // or Run would never return.
  static void CommitAndWait(JsonPrefStore* store) {
    base::RunLoop run_loop;
    store->CommitPendingWrite(run_loop.QuitClosure());
    run_loop.Run();
  }

  // The file's contents as a dictionary; fails the test when it is not a JSON object.
  Value::Dict ReadFileAsDict() {
    std::string text;
    EXPECT_TRUE(base::ReadFileToString(path_, &text)) << path_;
    std::optional<Value> value = base::JSONReader::Read(text);
    if (!value || !value->is_dict()) {
      // Reports the failure and goes on with an empty dictionary, because an ASSERT cannot be used
      // in a function that returns a value.
      ADD_FAILURE() << "not a JSON object: " << text;
      return {};
    }
    return std::move(*value).TakeDict();
  }

  // Lists names beginning with a dot too, so temporaries show up. The order is up to the file
  // system, so a test that expects several names must not rely on it.
  std::vector<std::string> FilesInTempDir() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(temp_dir_.GetPath().value())) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  // Gives the main thread the task loop that RunLoop needs; as a member it exists before SetUp and
  // outlives TearDown.
  base::SingleThreadTaskExecutor main_executor_;
  base::ScopedTempDir temp_dir_;
  base::FilePath path_;
};

TEST_F(JsonPrefStoreTest, ReadingRemovesTemporariesOfAWriterThatWasKilled) {
  ASSERT_TRUE(base::WriteFile(path_, R"({"kept": 1})"));
  // The name follows the store's pattern for temporaries, and the cut-off content stands for a
  // write that never reached its rename.
  ASSERT_TRUE(base::WriteFile(temp_dir_.GetPath().Append(".prefs.json.Xy12Zq"), R"({"half": )"));
  auto store = MakeStore();
  EXPECT_EQ(store->ReadPrefs(), PrefReadError::kNone);
  EXPECT_THAT(FilesInTempDir(), ::testing::ElementsAre("prefs.json"));
}

TEST_F(JsonPrefStoreTest, CommittedValuesAreInTheFileAndReadBack) {
  scoped_refptr<JsonPrefStore> store = MakeStore();
  // A missing file has its own result and is no obstacle: the store starts empty and can be
  // written.
  EXPECT_EQ(store->ReadPrefs(), PrefReadError::kNoFile);
  store->SetValue("flag", Value(true));
  store->SetValue("net.port", Value(8080));
  store->SetValue("net.host", Value("example.test"));
  base::Value::List list;
  list.Append("a");
  list.Append(2);
  store->SetValue("net.list", Value(std::move(list)));
  EXPECT_TRUE(store->has_pending_write());
  CommitAndWait(store.get());
  EXPECT_FALSE(store->has_pending_write());

  // The store's own view is the expectation for the file, so both must have turned "net.port" into
  // the same nested form.
  Value::Dict expected = store->GetValues();
  EXPECT_EQ(ReadFileAsDict(), expected);
  // Dotted paths are nested objects in the file.
  EXPECT_THAT(expected.FindDict("net"), ::testing::NotNull());
  // The temporary file of the atomic write is gone.
  EXPECT_THAT(FilesInTempDir(), ::testing::ElementsAre("prefs.json"));

  // A second store shares no memory with the first, so equal values can only come from the file.
  scoped_refptr<JsonPrefStore> reread = MakeStore();
  EXPECT_EQ(reread->ReadPrefs(), PrefReadError::kNone);
  EXPECT_EQ(reread->GetReadError(), PrefReadError::kNone);
  EXPECT_EQ(reread->GetValues(), expected);
  ASSERT_NE(reread->GetValue("net.port"), nullptr);
  EXPECT_EQ(*reread->GetValue("net.port"), Value(8080));
}

TEST_F(JsonPrefStoreTest, RemovingAValueRewritesTheFileWithoutIt) {
  scoped_refptr<JsonPrefStore> store = MakeStore();
  store->ReadPrefs();
  store->SetValue("a.b", Value(1));
  store->SetValue("c", Value(2));
  CommitAndWait(store.get());
  // Removing "a.b" leaves "a" without entries. The file is then expected to hold {"c": 2} and not
  // an empty "a" beside it.
  store->RemoveValue("a.b");
  CommitAndWait(store.get());
  Value::Dict expected;
  expected.Set("c", 2);
  // The emptied dictionary "a" went with its last value.
  EXPECT_EQ(ReadFileAsDict(), expected);
}

// A reader polling the file while it is rewritten again and again always finds a whole JSON object: the old
// contents or the new, never a file cut short.
TEST_F(JsonPrefStoreTest, ReadersNeverSeeAPartialFile) {
  scoped_refptr<JsonPrefStore> store = MakeStore();
  store->ReadPrefs();
  store->SetValue("generation", Value(0));
  CommitAndWait(store.get());

  // The flags are atomic because the reader thread and the test thread use them at the same time.
  std::atomic<bool> done{false};
  std::atomic<int> reads{0};
  std::atomic<int> partial_reads{0};
  std::thread reader([&] {
    while (!done.load()) {
      std::string text;
      // A missing file counts too: the file must be there all along, not deleted and created anew.
      std::optional<Value> value;
      // A failed read leaves `value` empty, so a missing file and an unparsable one are counted by
      // the same test below.
      if (base::ReadFileToString(path_, &text)) value = base::JSONReader::Read(text);
      if (!value || !value->is_dict()) ++partial_reads;
      ++reads;
    }
  });
  const std::string filler(256 * 1024, 'x');  // big enough that a plain write takes several system calls
  for (int generation = 1; generation <= 40; ++generation) {
    // The number changes in each round, since setting an equal value would leave nothing to write.
    store->SetValue("generation", Value(generation));
    store->SetValue("filler", Value(filler + std::to_string(generation)));
    // Waits for each write, so the rounds are separate rewrites of the file and are not merged
    // into one.
    CommitAndWait(store.get());
  }
  done = true;
  // The thread uses locals of this test, so it must have ended before they go; the counters are
  // final from here on.
  reader.join();
  EXPECT_EQ(partial_reads.load(), 0) << "of " << reads.load() << " reads";
  EXPECT_EQ(ReadFileAsDict().FindInt("generation"), 40);
}

struct UnreadableFileCase {
  const char* name;
  const char* contents;  // null: a directory stands where the file should be
  // Text that is not valid JSON gives kJsonParse. A whole JSON value of another type, such as [1,
  // 2], parses and gives kJsonType, because the store needs an object at the top.
  PrefReadError expected_error;
};

// Takes the cases as parameters on top of the store fixture, so each case runs as a test of its
// own with a fresh folder.
class JsonPrefStoreUnreadableTest : public JsonPrefStoreTest,
                                    public ::testing::WithParamInterface<UnreadableFileCase> {};

TEST_P(JsonPrefStoreUnreadableTest, GivesAnEmptyStoreAndTheErrorAndIsReplacedOnWrite) {
  const UnreadableFileCase& test_case = GetParam();
  if (test_case.contents) {
    ASSERT_TRUE(base::WriteFile(path_, test_case.contents));
  } else {
    ASSERT_TRUE(base::CreateDirectory(path_));
  }
  scoped_refptr<JsonPrefStore> store = MakeStore();
  store->SetValue("before.read", Value(1));  // dropped: the read replaces whatever was there
  EXPECT_EQ(store->ReadPrefs(), test_case.expected_error);
  EXPECT_EQ(store->GetReadError(), test_case.expected_error);
  // After a failed read nothing is salvaged: the "a" in the cut-short file is not there, nor is
  // the value set before the read.
  EXPECT_TRUE(store->GetValues().empty());
  EXPECT_EQ(store->GetValue("a"), nullptr);

  if (!test_case.contents) return;  // a directory cannot be replaced by a file
  // A failed read does not block later writes; the next commit replaces the unreadable file as a
  // whole.
  store->SetValue("a", Value("fresh"));
  CommitAndWait(store.get());
  Value::Dict expected;
  expected.Set("a", "fresh");
  EXPECT_EQ(ReadFileAsDict(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Files, JsonPrefStoreUnreadableTest,
    ::testing::Values(UnreadableFileCase{"Directory", nullptr, PrefReadError::kFileOther},
                      UnreadableFileCase{"Empty", "", PrefReadError::kJsonParse},
                      UnreadableFileCase{"CutShort", "{\"a\": {\"b\": 1", PrefReadError::kJsonParse},
                      UnreadableFileCase{"NotJson", "a = 1\n", PrefReadError::kJsonParse},
                      UnreadableFileCase{"TrailingGarbage", "{\"a\": 1} {", PrefReadError::kJsonParse},
                      UnreadableFileCase{"Array", "[1, 2]", PrefReadError::kJsonType},
                      UnreadableFileCase{"String", "\"prefs\"", PrefReadError::kJsonType}),
    [](const ::testing::TestParamInfo<UnreadableFileCase>& info) { return std::string(info.param.name); });

TEST_F(JsonPrefStoreTest, PendingChangesAreWrittenWhenTheStoreGoesAway) {
  scoped_refptr<JsonPrefStore> store = MakeStore();
  store->ReadPrefs();
  store->SetValue("saved.on", Value("destruction"));
  // Drops the last reference, and with no commit before it, the destructor alone has to save the
  // value.
  store = nullptr;
  // Shutting the pool down runs the write that the destructor posted.
  base::ThreadPoolInstance::Get()->Shutdown();
  // Safe to read only now, as the write was posted to the pool and not made within the destructor.
  Value::Dict in_file = ReadFileAsDict();
  const Value* saved = prefs::FindPrefPath(in_file, "saved.on");
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(*saved, Value("destruction"));
}

TEST_F(JsonPrefStoreTest, WritesOnTheCallingThreadOnceTheFileRunnerHasShutDown) {
  scoped_refptr<JsonPrefStore> store = MakeStore();
  store->ReadPrefs();
  // From here on the runner takes no more tasks, so a posted write would be lost.
  base::ThreadPoolInstance::Get()->Shutdown();
  store->SetValue("late", Value(7));
  // No waiting follows: the file is read in the next statement, so the write must be complete when
  // this call returns.
  store->CommitPendingWrite();
  EXPECT_EQ(ReadFileAsDict().FindInt("late"), 7);
  store->SetValue("later", Value(8));
  // The destructor takes the same way out and writes before it returns.
  store = nullptr;
  EXPECT_EQ(ReadFileAsDict().FindInt("later"), 8);
}

TEST_F(JsonPrefStoreTest, UnchangedValuesLeaveNothingToWrite) {
  scoped_refptr<JsonPrefStore> store = MakeStore();
  store->ReadPrefs();
  // Removing a value that does not exist changes nothing, so it must not cause a write either.
  store->RemoveValue("missing");
  EXPECT_FALSE(store->has_pending_write());
  store->SetValue("a", Value(1));
  CommitAndWait(store.get());
  // Equal to what was committed, so the store compares values before it marks itself as changed.
  store->SetValue("a", Value(1));
  EXPECT_FALSE(store->has_pending_write());
  // An int and a double are different values.
  store->SetValue("a", Value(1.0));
  EXPECT_TRUE(store->has_pending_write());
}

TEST_F(JsonPrefStoreTest, CommitWithNothingPendingStillRepliesAndCreatesNoFile) {
  scoped_refptr<JsonPrefStore> store = MakeStore();
  store->ReadPrefs();
  CommitAndWait(store.get());
  // The commit replied without writing: an empty store that was never changed leaves no file
  // behind.
  EXPECT_FALSE(base::PathExists(path_));
}

TEST_F(JsonPrefStoreTest, AValueJsonCannotHoldKeepsTheLastGoodFile) {
  scoped_refptr<JsonPrefStore> store = MakeStore();
  store->ReadPrefs();
  store->SetValue("a", Value(1));
  CommitAndWait(store.get());
  // JSON has no form for NaN, so the contents as a whole cannot be written.
  store->SetValue("bad", Value(std::nan("")));
  CommitAndWait(store.get());
  Value::Dict expected;
  expected.Set("a", 1);
  // The write is given up entirely: the file is neither emptied nor written with "bad" left out.
  EXPECT_EQ(ReadFileAsDict(), expected);
}

// The delayed write on a mock clock, with the file written on the same runner so that a write lands as soon as
// it is due.
class JsonPrefStoreWriteDelayTest : public JsonPrefStoreTest {
 protected:
  // Hands the mock runner to the store for its file work and reads at once, so a test starts with
  // a store that is ready for changes.
  scoped_refptr<JsonPrefStore> MakeMockTimeStore() {
    auto store = base::MakeRefCounted<JsonPrefStore>(path_, runner_);
    store->ReadPrefs();
    return store;
  }
  // The file's value at `pref`, or null when the file or the value is missing.
  std::optional<Value> InFile(std::string_view pref) {
    // Asked first because ReadFileAsDict fails the test when there is no file, whereas here a
    // missing file is a legitimate answer.
    if (!base::PathExists(path_)) return std::nullopt;
    Value::Dict in_file = ReadFileAsDict();
    const Value* value = prefs::FindPrefPath(in_file, pref);
    // Cloned because the pointer leads into a dictionary that ends with this function.
    return value ? std::optional<Value>(value->Clone()) : std::nullopt;
  }

  static constexpr base::TimeDelta kMillisecond = base::TimeDelta::FromMilliseconds(1);
  scoped_refptr<base::TestMockTimeTaskRunner> runner_ = base::MakeRefCounted<base::TestMockTimeTaskRunner>();
  // Makes the mock runner the default of this thread, so the store's timer follows the mock clock
  // too. It has to be declared after runner_, which it is built from.
  base::SingleThreadTaskRunner::CurrentDefaultHandle handle_{runner_};
};

TEST_F(JsonPrefStoreWriteDelayTest, AChangeIsWrittenOneSecondLaterWithTheChangesMadeMeanwhile) {
  scoped_refptr<JsonPrefStore> store = MakeMockTimeStore();
  store->SetValue("a", Value(1));
  // Stops one millisecond short of the delay, to show that nothing is written early.
  runner_->FastForwardBy(JsonPrefStore::kWriteDelay - kMillisecond);
  EXPECT_FALSE(base::PathExists(path_));
  // Made 999 ms after the first change. It does not restart the delay, so the write is still due
  // at 1000 ms and takes these changes along.
  store->SetValue("b", Value(2));
  store->RemoveValue("a");
  store->SetValue("c", Value(3));
  // One write is due for all of them.
  EXPECT_EQ(runner_->GetPendingTaskCount(), 1u);
  runner_->FastForwardBy(kMillisecond);
  Value::Dict expected;
  expected.Set("b", 2);
  expected.Set("c", 3);
  EXPECT_EQ(ReadFileAsDict(), expected);
  EXPECT_FALSE(store->has_pending_write());
  EXPECT_EQ(runner_->GetPendingTaskCount(), 0u);

  // The next change starts a delay of its own.
  runner_->FastForwardBy(base::TimeDelta::FromSeconds(5));
  store->SetValue("b", Value(4));
  // The delay counts from the change itself: five idle seconds have passed, and a full delay still
  // lies ahead.
  EXPECT_EQ(runner_->NextPendingTaskDelay(), JsonPrefStore::kWriteDelay);
  runner_->FastForwardBy(JsonPrefStore::kWriteDelay);
  EXPECT_EQ(InFile("b"), Value(4));

  // Setting what is there already, or removing what is not, schedules nothing.
  store->SetValue("b", Value(4));
  store->RemoveValue("missing");
  EXPECT_EQ(runner_->GetPendingTaskCount(), 0u);
}

TEST_F(JsonPrefStoreWriteDelayTest, AChangeAfterACommitIsStillWrittenWithinTheDelay) {
  scoped_refptr<JsonPrefStore> store = MakeMockTimeStore();
  store->SetValue("a", Value(1));
  runner_->FastForwardBy(JsonPrefStore::kWriteDelay / 2);
  store->CommitPendingWrite();
  // Runs what is due without moving the clock, so the value reaches the file through the commit
  // and not through the timer.
  runner_->RunUntilIdle();
  EXPECT_EQ(InFile("a"), Value(1));
  store->SetValue("a", Value(2));
  // The clock now stands at one full delay after the first change but only half a delay after the
  // second. The value 2 is in the file already, so an early commit does not push the next write
  // back.
  runner_->FastForwardBy(JsonPrefStore::kWriteDelay / 2);
  EXPECT_EQ(InFile("a"), Value(2));
  EXPECT_FALSE(store->has_pending_write());
}

TEST_F(JsonPrefStoreWriteDelayTest, AStoreGoneBeforeTheDelayEndsWritesOnceAndLeavesNothingDue) {
  scoped_refptr<JsonPrefStore> store = MakeMockTimeStore();
  store->SetValue("a", Value(1));
  store = nullptr;
  // The clock stands still here, so the write comes from the destructor and not from the delay.
  runner_->RunUntilIdle();
  EXPECT_EQ(InFile("a"), Value(1));
  // The delayed write of the store that went away does nothing (and touches nothing freed).
  ASSERT_TRUE(base::WriteFile(path_, R"({"replaced": true})"));
  runner_->FastForwardUntilNoTasksRemain();
  EXPECT_EQ(InFile("replaced"), Value(true));
}

// The preferences of an in-memory profile start from another profile's file, which must stay as it is: its
// bytes, its folder, even the temporary file of that profile's write in progress.
TEST_F(JsonPrefStoreWriteDelayTest, ANeverWritingStoreStartsFromTheFileAndNeverTouchesTheDisk) {
  const std::string original = R"({"kept": {"value": 1}, "other": "x"})";
  ASSERT_TRUE(base::WriteFile(path_, original));
  const base::FilePath in_progress = temp_dir_.GetPath().Append(".prefs.json.Ab12Cd");
  ASSERT_TRUE(base::WriteFile(in_progress, R"({"half": )"));

  // Takes no task runner, only the path to start from.
  scoped_refptr<JsonPrefStore> store = JsonPrefStore::CreateNeverWriting(path_);
  EXPECT_FALSE(store->writes_file());
  // Reading here leaves the other writer's temporary alone, whereas an ordinary store removes such
  // files when it reads.
  EXPECT_EQ(store->ReadPrefs(), PrefReadError::kNone);
  ASSERT_NE(store->GetValue("kept.value"), nullptr);
  EXPECT_EQ(*store->GetValue("kept.value"), Value(1));

  store->SetValue("kept.value", Value(2));
  store->SetValue("new", Value("in memory"));
  store->RemoveValue("other");
  EXPECT_EQ(*store->GetValue("kept.value"), Value(2));
  EXPECT_EQ(store->GetValue("other"), nullptr);
  // Three changes were made and still nothing is pending, since this store has nowhere to write
  // them.
  EXPECT_FALSE(store->has_pending_write());
  bool replied = false;
  // The caller still gets its reply, so code that waits for a commit works with this kind of store
  // as well.
  store->CommitPendingWrite(base::BindOnce([](bool* replied) { *replied = true; }, &replied));
  runner_->FastForwardUntilNoTasksRemain();
  EXPECT_TRUE(replied);
  // The destructor is covered too: it must not save the changes on its way out.
  store = nullptr;
  runner_->FastForwardUntilNoTasksRemain();

  std::string text;
  ASSERT_TRUE(base::ReadFileToString(path_, &text));
  // Compares bytes and not parsed values, so even a rewrite with equal contents but other spacing
  // would be noticed.
  EXPECT_EQ(text, original);
  EXPECT_THAT(FilesInTempDir(), ::testing::UnorderedElementsAre("prefs.json", ".prefs.json.Ab12Cd"));
}

TEST_F(JsonPrefStoreWriteDelayTest, ANeverWritingStoreWithoutAFileCreatesNone) {
  scoped_refptr<JsonPrefStore> store = JsonPrefStore::CreateNeverWriting(path_);
  EXPECT_EQ(store->ReadPrefs(), PrefReadError::kNoFile);
  store->SetValue("a", Value(1));
  store->CommitPendingWrite();
  store = nullptr;
  runner_->FastForwardUntilNoTasksRemain();
  // The whole folder is checked, so neither the file nor a temporary may have been made by the
  // change, the commit or the destructor.
  EXPECT_TRUE(FilesInTempDir().empty());
}

}  // namespace
