/*
 * Drives the archive module from JavaScript and compares the text of what its calls return. The
 * fixture has the module fill an empty exports object and publishes it as a global; each test then
 * writes small archives and opens them through a second global that holds the path. One test ties
 * the digest in an entry's record to the header check, the other covers bad arguments, where
 * members answer false but the constructor throws.
 */
#include "src/archive/api/archive_object.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/files/file_path.h"
#include "engine/base/files/scoped_temp_dir.h"
#include "src/archive/api/archive_module.h"
#include "src/archive/shared_archive.h"
#include "tests/support/archive_test_util.h"
#include "tests/support/node_test_fixture.h"

namespace api {
namespace {

// The module's exports as the global `archiveModule`, without the process-wide module registry.
class ArchiveModuleTest : public testing_support::NodeTest {
 protected:
  void SetUp() override {
    NodeTest::SetUp();
    ASSERT_TRUE(temp_dir_.CreateUniqueTempDir());
    v8::Local<v8::Object> exports = v8::Object::New(isolate());
    InitializeArchiveModule(exports, v8::Undefined(isolate()), context(), nullptr);
    // Set gives an empty Maybe when a JavaScript exception was thrown; FromMaybe(false) turns that
    // into a failed assertion.
    ASSERT_TRUE(context()
                    ->Global()
                    ->Set(context(), v8::String::NewFromUtf8Literal(isolate(), "archiveModule"), exports)
                    .FromMaybe(false));
  }

  // Writes an archive and puts its path in the global `archivePath`.
  base::FilePath WriteArchive(const std::string& name, const testing_support::ArchiveBuilder& builder) {
    const base::FilePath path = temp_dir_.GetPath().Append(name);
    builder.WriteTo(path);
    // The path goes into a single-quoted script literal as it is, so the name must hold no quote
    // or backslash. A second call replaces the global, and later scripts open the newer archive.
    Run("globalThis.archivePath = '" + path.value() + "'");
    return path;
  }

  static testing_support::ArchiveBuilder Builder() {
    testing_support::ArchiveBuilder builder;
    builder.AddFile("lib/a.js", "module.exports = 1").AddFile("b.txt", "bee", {.unpacked = true});
    return builder;
  }

  base::ScopedTempDir temp_dir_;
};

TEST_F(ArchiveModuleTest, EntryRecordCarriesTheWholeDigestOnlyForCheckedArchives) {
  // Opened first with the header check, as the build's check would: the module shares that archive.
  const testing_support::ArchiveBuilder builder = Builder();
  const base::FilePath checked = WriteArchive("checked.pelk", builder);
  ASSERT_TRUE(archive::OpenSharedArchive(checked, testing_support::FuseOnCheckExpecting(builder.IndexText())));
  // The size is the 18 bytes of module.exports = 1. As the only packed content it starts right
  // after the header, so its offset is the length of an archive built from the index alone.
  EXPECT_EQ(RunToString("JSON.stringify(new archiveModule.Archive(archivePath).getFileInfo('lib/a.js'))"),
            "{\"size\":18,\"unpacked\":false,\"offset\":" +
                std::to_string(testing_support::ArchiveBytes(builder.IndexText()).size()) +
                ",\"integrity\":{\"algorithm\":\"SHA256\",\"hash\":\"" + archive::Sha256Hex("module.exports = 1") +
                "\"}}");

  // A new file name keeps this archive apart from the shared one above. Its entries are the same,
  // so the first builder's index text still gives the right header length.
  WriteArchive("unchecked.pelk", Builder());
  EXPECT_EQ(RunToString("JSON.stringify(new archiveModule.Archive(archivePath).getFileInfo('lib/a.js'))"),
            "{\"size\":18,\"unpacked\":false,\"offset\":" +
                std::to_string(testing_support::ArchiveBytes(builder.IndexText()).size()) + "}");
}

TEST_F(ArchiveModuleTest, MembersAnswerFalseAndNeverThrow) {
  WriteArchive("app.pelk", Builder());
  Run("globalThis.archive = new archiveModule.Archive(archivePath)");
  // Table: the call, and what it answers.
  const struct {
    const char* call;
    const char* answer;
  } kCases[] = {
      {"archive.getFileInfo('missing')", "false"},
      {"archive.stat('lib/a.js/deeper')", "false"},
      {"archive.readdir('b.txt')", "false"},
      {"archive.readlink(7)", "false"},
      {"archive.extractFile('lib')", "false"},
      {"JSON.stringify(archive.stat())", "{\"size\":0,\"offset\":0,\"type\":2}"},
      {"JSON.stringify(archive.readdir(null))", "[\"b.txt\",\"lib\"]"},
      {"JSON.stringify(archive.getFileInfo('b.txt'))", "{\"size\":3,\"unpacked\":true,\"offset\":0}"},
      {"archive.extractFile('b.txt') === archivePath + '.unpacked/b.txt'", "true"},
      {"archiveModule.splitPath({})", "false"},
  };
  // In the table, a missing argument and null both name the root: stat() gives a directory and
  // readdir(null) lists its entries, while the number 7 is refused as a path.
  for (const auto& test_case : kCases) {
    EXPECT_EQ(RunToString(test_case.call), test_case.answer) << test_case.call;
  }
  // The path is cut at the archive file, and the rest comes back without a leading separator.
  EXPECT_EQ(RunToString("archiveModule.splitPath(archivePath + '/lib/a.js').filePath"), "lib/a.js");
  EXPECT_EQ(RunExpectingException("new archiveModule.Archive(archivePath + '.missing.pelk')"),
            "Error: Cannot open the archive file");
  EXPECT_EQ(RunExpectingException("new archiveModule.Archive(1)"), "Error: The archive path is invalid.");
  EXPECT_EQ(RunExpectingException("archiveModule.Archive.prototype.stat.call({})"), "TypeError: Illegal invocation");
}

}  // namespace
}  // namespace api
