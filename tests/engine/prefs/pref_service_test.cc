/*
 * Exercises a preference service that answers each read from the first layer holding a usable
 * value: extension store, command-line store, JSON file, then the registered default. A test
 * registers its paths, fills the stores or the file, and calls CreateService, which loads the file
 * as it is and builds the service over the stores the fixture holds at that moment. Typed getters
 * then show which layer won, and CommitAndReadFile shows what reached the disk. Replacing a store
 * in the fixture takes effect only with the next CreateService. The last test works on the
 * in-memory store alone, without a service.
 */
#include "engine/prefs/pref_service.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/base/files/file_util.h"
#include "engine/base/files/scoped_temp_dir.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/base/task/thread_pool.h"
#include "engine/base/values/json_reader.h"
#include "engine/prefs/pref_json_store.h"
#include "engine/prefs/pref_registry_simple.h"
#include "engine/prefs/pref_value_map_store.h"

namespace {

using base::Value;
using prefs::PrefService;

class PrefServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pool must be running before CreateService asks it for a task runner.
    base::ThreadPoolInstance::Create("PrefTest");
    base::ThreadPoolInstance::Get()->Start({2});
    // On failure this returns before the registry exists; gtest then skips the test body but still
    // runs TearDown.
    ASSERT_TRUE(temp_dir_.CreateUniqueTempDir());
    path_ = temp_dir_.GetPath().Append("prefs.json");
    registry_ = base::MakeRefCounted<prefs::PrefRegistrySimple>();
    command_line_store_ = base::MakeRefCounted<prefs::ValueMapPrefStore>();
  }
  void TearDown() override {
    // The service goes while the pool still exists, because its JSON store was given a runner from
    // that pool.
    service_.reset();
    base::ThreadPoolInstance::Destroy();
  }

  // A service over the file as it is now.
  PrefService& CreateService() {
    // Without this the old service would live until emplace, after the new store had already read
    // the file. References from an earlier call dangle from here on.
    service_.reset();
    json_store_ = base::MakeRefCounted<prefs::JsonPrefStore>(
        path_, base::ThreadPool::CreateSequencedTaskRunner({base::MayBlock()}));
    // Loading comes before the service is built: tests call getters right after CreateService
    // without running a loop.
    json_store_->ReadPrefs();
    // The extension store may be null here, and is in every test that doesn't make one.
    service_.emplace(registry_, json_store_, command_line_store_, extension_store_);
    return *service_;
  }

  // A failed ASSERT leaves only this helper, so the test would carry on with whatever file was
  // there before.
  void WriteFile(const std::string& json) { ASSERT_TRUE(base::WriteFile(path_, json)); }

  // Waits for the write by running a loop that the commit's closure quits, so the file is read
  // only after the commit reports back. Text that doesn't parse, or isn't a dictionary, comes back
  // as an empty dictionary, which makes a comparison fail instead of crashing.
  Value::Dict CommitAndReadFile() {
    base::RunLoop run_loop;
    service_->CommitPendingWrite(run_loop.QuitClosure());
    run_loop.Run();
    std::string text;
    EXPECT_TRUE(base::ReadFileToString(path_, &text));
    std::optional<Value> value = base::JSONReader::Read(text);
    return value && value->is_dict() ? std::move(*value).TakeDict() : Value::Dict();
  }

  // Declared first and so destroyed last, after the stores and the service.
  base::SingleThreadTaskExecutor main_executor_;
  base::ScopedTempDir temp_dir_;
  base::FilePath path_;
  scoped_refptr<prefs::PrefRegistrySimple> registry_;
  scoped_refptr<prefs::ValueMapPrefStore> command_line_store_;
  scoped_refptr<prefs::ValueMapPrefStore> extension_store_;  // none unless a test makes one
  scoped_refptr<prefs::JsonPrefStore> json_store_;
  // Optional so that a test can drop and rebuild the service, and TearDown can end it before the
  // pool.
  std::optional<PrefService> service_;
};

// No file is written here, so the load meets a missing file and every answer has to come from the
// registry.
TEST_F(PrefServiceTest, UnsetPreferencesGiveTheirDefaults) {
  base::Value::List default_list;
  default_list.Append("first");
  base::Value::Dict default_dict;
  default_dict.Set("k", 1);
  registry_->RegisterBooleanPref("b", true);
  registry_->RegisterIntegerPref("i", 42);
  registry_->RegisterStringPref("s.t", "text");
  registry_->RegisterFilePathPref("f", base::FilePath("/var/data"));
  // Cloned because the original is compared with the answer below.
  registry_->RegisterListPref("l", default_list.Clone());
  registry_->RegisterDictionaryPref("d", default_dict.Clone());
  registry_->RegisterListPref("empty.list");
  PrefService& prefs = CreateService();

  EXPECT_TRUE(prefs.GetBoolean("b"));
  EXPECT_EQ(prefs.GetInteger("i"), 42);
  EXPECT_EQ(prefs.GetString("s.t"), "text");
  EXPECT_EQ(prefs.GetFilePath("f"), base::FilePath("/var/data"));
  EXPECT_EQ(prefs.GetList("l"), default_list);
  EXPECT_EQ(prefs.GetDict("d"), default_dict);
  EXPECT_TRUE(prefs.GetList("empty.list").empty());
}

// Which layer answers a string preference "net.mode" (default "default"), by what the file, the command-line
// store and the extension store hold at that path.
struct LayerCase {
  // Put into failure messages by SCOPED_TRACE, to tell which row failed.
  const char* name;
  const char* file;                   // the whole JSON file
  std::optional<Value> command_line;  // the command-line store's value, when it has one
  std::optional<Value> extension;     // the extension store's value, when it has one
  const char* expected;
};

// A value of the wrong type is passed over, not reported as an error. In the last row the
// extension store holds the integer 1, so the string read moves on and finds "switch" on the
// command line. With {"net": "mode"} there is no dictionary to look in, and the default answers.
TEST_F(PrefServiceTest, ReadsTakeTheFirstLayerHoldingAValueOfTheRightType) {
  const char* saved = R"({"net": {"mode": "saved"}})";
  const LayerCase cases[] = {
      {"nothing anywhere", "{}", std::nullopt, std::nullopt, "default"},
      {"saved value", saved, std::nullopt, std::nullopt, "saved"},
      {"command line only", "{}", Value("switch"), std::nullopt, "switch"},
      {"command line over saved", saved, Value("switch"), std::nullopt, "switch"},
      {"saved value of the wrong type", R"({"net": {"mode": 3}})", std::nullopt, std::nullopt, "default"},
      {"a non-dictionary on the way", R"({"net": "mode"})", std::nullopt, std::nullopt, "default"},
      {"command line of the wrong type", saved, Value(true), std::nullopt, "saved"},
      {"extension only", "{}", std::nullopt, Value("extension"), "extension"},
      {"extension over saved", saved, std::nullopt, Value("extension"), "extension"},
      {"extension over command line", saved, Value("switch"), Value("extension"), "extension"},
      {"extension of the wrong type", saved, Value("switch"), Value(1), "switch"},
  };
  registry_->RegisterStringPref("net.mode", "default");
  for (const LayerCase& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    WriteFile(test_case.file);
    // New stores for each row keep values from leaking: "switch" from one row would otherwise
    // answer in the next row that expects "default".
    command_line_store_ = base::MakeRefCounted<prefs::ValueMapPrefStore>();
    if (test_case.command_line) command_line_store_->SetValue("net.mode", test_case.command_line->Clone());
    // Made even when the row has no extension value, so these rows cover an empty store where
    // other tests cover a null one.
    extension_store_ = base::MakeRefCounted<prefs::ValueMapPrefStore>();
    if (test_case.extension) extension_store_->SetValue("net.mode", test_case.extension->Clone());
    EXPECT_EQ(CreateService().GetString("net.mode"), test_case.expected);
  }
}

TEST_F(PrefServiceTest, WritesGoToTheUserStoreWhileTheCommandLineStillWins) {
  registry_->RegisterStringPref("net.mode", "default");
  registry_->RegisterIntegerPref("net.port", 0);
  registry_->RegisterBooleanPref("other", false);
  command_line_store_->SetValue("net.mode", Value("switch"));
  PrefService& prefs = CreateService();

  // The setter succeeds although a higher layer hides the new value; the read below still gives
  // "switch".
  prefs.SetString("net.mode", "chosen");
  prefs.SetInteger("net.port", 8080);
  EXPECT_EQ(prefs.GetString("net.mode"), "switch");
  EXPECT_EQ(prefs.GetInteger("net.port"), 8080);
  EXPECT_FALSE(prefs.GetBoolean("other"));

  // Only user values reach the file, nested by path; the command line's value is not saved.
  Value::Dict expected;
  Value::Dict net;
  net.Set("mode", "chosen");
  net.Set("port", 8080);
  expected.Set("net", std::move(net));
  // Comparing the whole dictionary also proves that "other", which was never set, doesn't get its
  // default written to the file.
  EXPECT_EQ(CommitAndReadFile(), expected);

  // The next run without the switch sees the saved choice.
  command_line_store_ = base::MakeRefCounted<prefs::ValueMapPrefStore>();
  EXPECT_EQ(CreateService().GetString("net.mode"), "chosen");
}

TEST_F(PrefServiceTest, WritesUnderAnExtensionValueAreSavedAndShowOnceItGoes) {
  registry_->RegisterStringPref("net.mode", "default");
  extension_store_ = base::MakeRefCounted<prefs::ValueMapPrefStore>();
  extension_store_->SetValue("net.mode", Value("extension"));
  PrefService& prefs = CreateService();

  prefs.SetString("net.mode", "chosen");
  EXPECT_EQ(prefs.GetString("net.mode"), "extension");
  // The write must leave the extension store's own value alone.
  EXPECT_EQ(*extension_store_->GetValue("net.mode"), Value("extension"));
  Value::Dict expected;
  Value::Dict net;
  net.Set("mode", "chosen");
  expected.Set("net", std::move(net));
  EXPECT_EQ(CommitAndReadFile(), expected);

  // No new service is built, so the removal has to show through the existing one.
  extension_store_->RemoveValue("net.mode");
  EXPECT_EQ(prefs.GetString("net.mode"), "chosen");
}

// Each value set differs from its registered default, so a value lost on the way can't pass by
// falling back.
TEST_F(PrefServiceTest, EveryTypeRoundTripsThroughTheFile) {
  registry_->RegisterBooleanPref("b", false);
  registry_->RegisterIntegerPref("i", 0);
  registry_->RegisterStringPref("s", "");
  registry_->RegisterFilePathPref("f", base::FilePath());
  registry_->RegisterListPref("l");
  registry_->RegisterDictionaryPref("d");
  base::Value::List list;
  list.Append(1);
  list.Append("two");
  base::Value::Dict dict;
  dict.Set("nested", true);
  {
    PrefService& prefs = CreateService();
    prefs.SetBoolean("b", true);
    prefs.SetInteger("i", -5);
    prefs.SetString("s", "caf\xC3\xA9");
    prefs.SetFilePath("f", base::FilePath("/home/u/file with space"));
    prefs.SetList("l", list.Clone());
    prefs.SetDict("d", dict.Clone());
    // Called only to get the values onto the disk; the next service has its own JSON store and can
    // know them only from the file.
    CommitAndReadFile();
  }
  PrefService& prefs = CreateService();
  EXPECT_TRUE(prefs.GetBoolean("b"));
  EXPECT_EQ(prefs.GetInteger("i"), -5);
  EXPECT_EQ(prefs.GetString("s"), "caf\xC3\xA9");
  EXPECT_EQ(prefs.GetFilePath("f"), base::FilePath("/home/u/file with space"));
  EXPECT_EQ(prefs.GetList("l"), list);
  EXPECT_EQ(prefs.GetDict("d"), dict);
}

TEST_F(PrefServiceTest, MisuseStopsTheProcess) {
  // The pool's threads are running, and forking alone would copy just the calling thread. This
  // style starts the test binary again for each death check and reruns the test up to that
  // statement.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  registry_->RegisterIntegerPref("a.b", 0);
  PrefService& prefs = CreateService();
  EXPECT_DEATH(prefs.GetInteger("a.c"), "not registered: a.c");
  EXPECT_DEATH(prefs.SetString("a.b", "text"), "a.b holds integer values, not string");
  // Each fatal call happens in a child process, so in this process "a.b" stays the one registered
  // path for the checks that follow.
  EXPECT_DEATH(registry_->RegisterBooleanPref("a.b", false), "registered twice");
  // A path can't be both a value and a dictionary: "a.b" needs "a" to be a dictionary, and "a.b.c"
  // would need the same of "a.b".
  EXPECT_DEATH(registry_->RegisterBooleanPref("a", false), "overlaps a.b");
  EXPECT_DEATH(registry_->RegisterBooleanPref("a.b.c", false), "overlaps a.b");
  EXPECT_DEATH(registry_->RegisterBooleanPref("x..y", false), "not a preference path");
}

TEST(ValueMapPrefStoreTest, PathsNestAndRemovalPrunesEmptiedDictionaries) {
  auto store = base::MakeRefCounted<prefs::ValueMapPrefStore>();
  store->SetValue("a.b.c", Value(1));
  store->SetValue("a.d", Value(2));
  ASSERT_NE(store->GetValue("a.b"), nullptr);
  EXPECT_TRUE(store->GetValue("a.b")->is_dict());
  EXPECT_EQ(store->GetValue("a.b.c.d"), nullptr);  // through a non-dictionary
  // A value on the way is replaced by the dictionary the longer path needs.
  store->SetValue("a.d.e", Value(3));
  EXPECT_EQ(*store->GetValue("a.d.e"), Value(3));

  // Removing the only entry of "a.b" takes that dictionary away too, while "a" stays because it
  // still holds "d".
  store->RemoveValue("a.b.c");
  EXPECT_EQ(store->GetValue("a.b"), nullptr);
  // Here the pruning climbs: "a.d" is emptied, then "a", which leaves nothing at the root.
  store->RemoveValue("a.d.e");
  EXPECT_TRUE(store->GetValues().empty());
}

}  // namespace
