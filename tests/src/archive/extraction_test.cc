/*
 * Tests how entries of an archive reach the disk or a string, and that no temporary copy is left
 * when an extraction fails or the archive goes away. The fixture writes one archive with packed,
 * unpacked, empty and linked entries into one folder and points TMPDIR at a second, so that
 * listing the second shows which copies exist. The extraction tests call ExtractToDisk on an
 * archive they opened themselves. The ReadWholeFile tests use the same fixture but name an entry
 * by a path that runs on past the archive file, and so go through the shared archives. Tests of
 * changed content alter one byte after the index was written and expect the process to stop.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/base/files/file_util.h"
#include "engine/base/files/scoped_temp_dir.h"
#include "engine/base/process/environment.h"
#include "src/archive/app_archive.h"
#include "src/archive/archive_format.h"
#include "src/archive/owned_temp_file.h"
#include "src/archive/read_whole_file.h"
#include "src/archive/shared_archive.h"
#include "tests/support/archive_test_util.h"
#include "tests/support/list_directory.h"
#include "tests/support/scoped_file_size_limit.h"

namespace archive {
namespace {

using ::testing::IsEmpty;
using ::testing::SizeIs;
using testing_support::ArchiveBuilder;

// A failed read is recorded without ending the test, and the caller then compares whatever was
// read.
std::string ReadDisk(const base::FilePath& path) {
  std::string contents;
  EXPECT_TRUE(base::ReadFileToString(path, &contents)) << path;
  return contents;
}

using testing_support::ScopedFileSizeLimit;

// Temporary copies go to a folder of the test's own (TMPDIR), so that what is left behind can be seen.
class ExtractionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // In this style the child of a death test starts the test program anew and runs the whole test
    // from its beginning, SetUp included, rather than carrying on from a fork of the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_TRUE(app_dir_.CreateUniqueTempDir());
    ASSERT_TRUE(temp_files_.CreateUniqueTempDir());
    auto environment = base::Environment::Create();
    // Has to come before SetVar replaces the value. Whether there was a value is kept apart from
    // the value itself, since an empty variable is not the same as none.
    had_tmpdir_ = environment->GetVar("TMPDIR", &saved_tmpdir_);
    ASSERT_TRUE(environment->SetVar("TMPDIR", temp_files_.GetPath().value()));

    // The small block sizes spread contents over several blocks: 3000 bytes at 1024 give two full
    // blocks and one of 952, and the 21 bytes of main.js at 4 give five full blocks and one of a
    // single byte. The last two links form a chain, extensions to plugins to native.
    builder_.AddFile("main.js", "require('./lib/util')", {.block_size = 4})
        .AddFile("lib/util.js", "module.exports = 1", {.block_size = 4})
        .AddFile("img/icon.png", std::string(3000, 'p'), {.block_size = 1024})
        .AddFile("README", "no extension", {.block_size = 4})
        .AddFile("empty.txt", "", {.block_size = 4})
        .AddFile("native/addon.node", "ELF unpacked", {.unpacked = true})
        .AddLink("current", "lib")
        .AddLink("plugins", "native")
        .AddLink("extensions", "plugins");
    archive_path_ = app_dir_.GetPath().Append("app.pelk");
    // Also puts the content of the unpacked entry into app.pelk.unpacked beside the archive, where
    // the tests read it and delete it.
    builder_.WriteTo(archive_path_);
  }
  // The environment belongs to the whole process, so without this later tests would put their
  // files in a folder that is deleted with this fixture.
  void TearDown() override {
    auto environment = base::Environment::Create();
    if (had_tmpdir_) {
      environment->SetVar("TMPDIR", saved_tmpdir_);
    } else {
      environment->UnSetVar("TMPDIR");
    }
  }

  // Each call makes a new AppArchive with copies of its own, so tests that need the same copy
  // twice must keep the returned reference. A failed Open is recorded, yet the archive is still
  // returned.
  scoped_refptr<AppArchive> OpenArchive(const HeaderIntegrityCheck& check = testing_support::FuseOffCheck()) {
    auto archive = base::MakeRefCounted<AppArchive>(archive_path_);
    EXPECT_TRUE(archive->Open(check));
    return archive;
  }
  // The expected value comes from the builder's index text, so it fits the file as long as the
  // index in it is the one builder_ wrote. TamperWith changes content and leaves the index alone,
  // which is why a tampered archive still opens with this check.
  HeaderIntegrityCheck CheckedHeader() const { return testing_support::FuseOnCheckExpecting(builder_.IndexText()); }

  // Changes the first byte of a packed entry's content in the archive file.
  void TamperWith(std::string_view inner_path) {
    // Opened just to look up where the content lies. A fatal failure in this helper leaves the
    // helper but not the calling test.
    auto archive = OpenArchive();
    EntryInfo entry;
    ASSERT_TRUE(archive->FindFile(base::FilePath(inner_path), &entry));
    std::string bytes = ReadDisk(archive_path_);
    // The offset counts from the start of the archive file. Flipping one bit keeps the length, so
    // the index still fits: 'p' (0x70) becomes 'P' (0x50). The entry must not be empty, or the
    // byte would not be its own.
    bytes[entry.offset] ^= 0x20;
    ASSERT_TRUE(base::WriteFile(archive_path_, bytes));
  }

  // Holds the archive and its unpacked folder; deleted with the fixture object, after TearDown has
  // run.
  base::ScopedTempDir app_dir_;
  base::ScopedTempDir temp_files_;
  bool had_tmpdir_ = false;
  std::string saved_tmpdir_;
  ArchiveBuilder builder_;
  base::FilePath archive_path_;
};

TEST_F(ExtractionTest, APackedEntryIsCopiedOnceWithItsExtensionAndDeletedWithTheArchive) {
  auto archive = OpenArchive();
  base::FilePath first;
  ASSERT_TRUE(archive->ExtractToDisk(base::FilePath("img/icon.png"), &first));
  EXPECT_EQ(temp_files_.GetPath(), first.DirName());
  EXPECT_EQ(".png", first.FinalExtension());
  EXPECT_EQ(std::string(3000, 'p'), ReadDisk(first));

  // The copy is made once per inner path: a second request gives the same file even after it was changed.
  ASSERT_TRUE(base::WriteFile(first, "changed"));
  base::FilePath second;
  ASSERT_TRUE(archive->ExtractToDisk(base::FilePath("img/icon.png"), &second));
  EXPECT_EQ(first, second);
  EXPECT_EQ("changed", ReadDisk(second));

  base::FilePath plain;
  // A name without an extension still gets a copy, and so does the entry with no bytes below.
  ASSERT_TRUE(archive->ExtractToDisk(base::FilePath("README"), &plain));
  EXPECT_EQ("no extension", ReadDisk(plain));
  base::FilePath empty;
  ASSERT_TRUE(archive->ExtractToDisk(base::FilePath("empty.txt"), &empty));
  EXPECT_EQ("", ReadDisk(empty));
  base::FilePath through_link;
  // The link current leads to lib, so this is the content of lib/util.js.
  ASSERT_TRUE(archive->ExtractToDisk(base::FilePath("current/util.js"), &through_link));
  EXPECT_EQ("module.exports = 1", ReadDisk(through_link));
  // One copy each for icon.png, README, empty.txt and util.js; the second request for the icon
  // added none.
  EXPECT_THAT(testing_support::ListDirectory(temp_files_.GetPath()), SizeIs(4));

  // Drops the last reference, which destroys the archive and with it the files it made.
  archive = nullptr;
  EXPECT_THAT(testing_support::ListDirectory(temp_files_.GetPath()), IsEmpty());
}

// For an unpacked entry the result is put together from the archive's path, ".unpacked" and the
// entry's own path inside the archive. Nothing is copied, so the temporary folder stays empty to
// the end.
TEST_F(ExtractionTest, AnUnpackedEntryIsThePathBesideTheArchiveWhetherOrNotItExists) {
  auto archive = OpenArchive();
  base::FilePath out;
  ASSERT_TRUE(archive->ExtractToDisk(base::FilePath("native/addon.node"), &out));
  EXPECT_EQ(app_dir_.GetPath().Append("app.pelk.unpacked/native/addon.node"), out);
  EXPECT_EQ("ELF unpacked", ReadDisk(out));

  // Through a folder link, or a chain of them, the file is still the one at its own path.
  for (const char* linked : {"plugins/addon.node", "extensions/addon.node", "/extensions//plugins/addon.node"}) {
    SCOPED_TRACE(linked);
    // For example, extensions/addon.node passes two links, to plugins and then to native, and the
    // answer is the path under native.
    base::FilePath through_link;
    ASSERT_TRUE(archive->ExtractToDisk(base::FilePath(linked), &through_link));
    EXPECT_EQ(out, through_link);
  }

  ASSERT_TRUE(base::DeleteFile(out));
  base::FilePath again;
  // Succeeds although the file is gone: success here means that the index has the entry, and a
  // caller learns of the missing file when it reads.
  EXPECT_TRUE(archive->ExtractToDisk(base::FilePath("native/addon.node"), &again));
  EXPECT_EQ(out, again);
  EXPECT_THAT(testing_support::ListDirectory(temp_files_.GetPath()), IsEmpty());
}

TEST_F(ExtractionTest, AnUnpackedEntryNeverLeadsOutOfTheUnpackedFolder) {
  // A hand-made index may name a member "..": as a file name it would climb out of the folder.
  ArchiveBuilder hostile;
  base::Value::Dict escape;
  escape.Set(kContentLengthKey, 1);
  escape.Set(kUnpackedKey, true);
  base::Value::Dict up;
  base::Value::Dict up_table;
  up_table.Set("secret", std::move(escape));
  up.Set(kChildTableKey, std::move(up_table));
  // Builds a folder named ".." holding the unpacked file "secret". Joined to the unpacked folder,
  // that name would give app.pelk.unpacked/../secret, a file next to the archive.
  hostile.AddNode("..", std::move(up));
  ASSERT_TRUE(base::WriteFile(archive_path_, hostile.Build()));

  // Such an index does not open, so nothing of it is ever extracted.
  auto archive = base::MakeRefCounted<AppArchive>(archive_path_);
  // OpenArchive() is of no use here, as it expects the opening to succeed.
  EXPECT_FALSE(archive->Open(testing_support::FuseOffCheck()));
  base::FilePath out;
  EXPECT_FALSE(archive->ExtractToDisk(base::FilePath("../secret"), &out));
  EXPECT_THAT(testing_support::ListDirectory(temp_files_.GetPath()), IsEmpty());
}

TEST_F(ExtractionTest, FailedExtractionsLeaveNoFileBehind) {
  auto archive = OpenArchive();
  base::FilePath out;
  // A name that is not in the index and a name that is a folder are both refused before a file is
  // made.
  EXPECT_FALSE(archive->ExtractToDisk(base::FilePath("missing.js"), &out));
  EXPECT_FALSE(archive->ExtractToDisk(base::FilePath("lib"), &out));
  EXPECT_THAT(testing_support::ListDirectory(temp_files_.GetPath()), IsEmpty());

  // A write that stops part-way is a failure, not a shorter copy.
  {
    // The limit lies below the 3000 bytes of the icon, so the copy cannot be completed. The block
    // ends the limit before the retry further down, which needs the full size.
    ScopedFileSizeLimit limit(1000);
    EXPECT_FALSE(archive->ExtractToDisk(base::FilePath("img/icon.png"), &out));
  }
  EXPECT_THAT(testing_support::ListDirectory(temp_files_.GetPath()), IsEmpty());
  // Nothing was entered either: the next attempt copies again.
  ASSERT_TRUE(archive->ExtractToDisk(base::FilePath("img/icon.png"), &out));
  EXPECT_EQ(std::string(3000, 'p'), ReadDisk(out));
}

TEST_F(ExtractionTest, AnEntryCutOffByATruncatedArchiveIsNotCopied) {
  std::string bytes = ReadDisk(archive_path_);
  // Opened while the file is still whole, so the index held in memory goes on promising 3000 bytes
  // after the cut.
  auto archive = OpenArchive();
  EntryInfo entry;
  ASSERT_TRUE(archive->FindFile(base::FilePath("img/icon.png"), &entry));
  // The open archive keeps reading the same file, now cut in the middle of the entry.
  ASSERT_EQ(0, truncate(archive_path_.value().c_str(), static_cast<off_t>(entry.offset + 10)));

  base::FilePath out;
  // Ten of the 3000 bytes are left. The short read has to fail the extraction and take the begun
  // file with it.
  EXPECT_FALSE(archive->ExtractToDisk(base::FilePath("img/icon.png"), &out));
  EXPECT_THAT(testing_support::ListDirectory(temp_files_.GetPath()), IsEmpty());
  std::string contents;
  EXPECT_FALSE(ReadWholeFile(archive_path_.Append("img/icon.png"), &contents, testing_support::FuseOffCheck()));
}

TEST_F(ExtractionTest, AChangedByteInACheckedEntryStopsTheProcessBeforeAnythingIsCopied) {
  TamperWith("img/icon.png");
  // The child process of the death test makes its own folders under TMPDIR; its copies go to `watched`.
  const base::FilePath watched = temp_files_.GetPath().Append("watched");
  ASSERT_TRUE(base::CreateDirectory(watched));
  // The statement runs in the child process, so its change of TMPDIR does not reach the parent.
  // The text is matched against what the child wrote to its error output.
  EXPECT_DEATH(
      {
        base::Environment::Create()->SetVar("TMPDIR", watched.value());
        auto archive = OpenArchive(CheckedHeader());
        base::FilePath out;
        archive->ExtractToDisk(base::FilePath("img/icon.png"), &out);
      },
      "does not match its integrity record");
  EXPECT_THAT(testing_support::ListDirectory(watched), IsEmpty());

  // Unchanged entries of the same archive copy out fine.
  auto archive = OpenArchive(CheckedHeader());
  // Content is checked entry by entry, so the bad byte in the icon has no effect on main.js.
  base::FilePath out;
  ASSERT_TRUE(archive->ExtractToDisk(base::FilePath("main.js"), &out));
  EXPECT_EQ("require('./lib/util')", ReadDisk(out));
}

// Covers the life of the file: no path before Init, one file from the first Init on, and deletion
// when the object goes out of scope.
TEST(OwnedTempFileTest, InitMakesOneFileAndTheObjectDeletesIt) {
  base::ScopedTempDir dir;
  ASSERT_TRUE(dir.CreateUniqueTempDir());
  base::FilePath made;
  {
    OwnedTempFile file;
    EXPECT_TRUE(file.path().empty());
    ASSERT_TRUE(file.Init(".js"));
    made = file.path();
    EXPECT_EQ(".js", made.FinalExtension());
    EXPECT_TRUE(base::PathExists(made));
    // A second Init succeeds but makes nothing new: the path stays the first one and the extension
    // ".other" is not used.
    ASSERT_TRUE(file.Init(".other"));
    EXPECT_EQ(made, file.path());

    base::File closed;
    OwnedTempFile from_nothing;
    // The source was never opened, so the copy fails and the object is left without a path.
    EXPECT_FALSE(from_nothing.InitFromFile(closed, "", 0, 0, std::nullopt));
    EXPECT_TRUE(from_nothing.path().empty());
  }
  EXPECT_FALSE(base::PathExists(made));
}

// Uses the fixture unchanged. Its watched temporary folder shows here that reading into a string
// makes no copies.
class ReadWholeFileTest : public ExtractionTest {};

TEST_F(ReadWholeFileTest, ReadsEntriesThroughTheArchiveAndEverythingElseFromTheDisk) {
  const HeaderIntegrityCheck check = testing_support::FuseOffCheck();
  std::string contents;
  ASSERT_TRUE(ReadWholeFile(archive_path_.Append("lib/util.js"), &contents, check));
  EXPECT_EQ("module.exports = 1", contents);
  ASSERT_TRUE(ReadWholeFile(archive_path_.Append("current/util.js"), &contents, check));
  EXPECT_EQ("module.exports = 1", contents);
  ASSERT_TRUE(ReadWholeFile(archive_path_.Append("empty.txt"), &contents, check));
  EXPECT_EQ("", contents);
  // An unpacked entry is found through the index, but its bytes come from app.pelk.unpacked.
  ASSERT_TRUE(ReadWholeFile(archive_path_.Append("native/addon.node"), &contents, check));
  EXPECT_EQ("ELF unpacked", contents);
  EXPECT_FALSE(ReadWholeFile(archive_path_.Append("missing.js"), &contents, check));
  EXPECT_FALSE(ReadWholeFile(archive_path_.Append("lib"), &contents, check));

  // The archive itself, and a path with no archive above it, are plain files.
  ASSERT_TRUE(ReadWholeFile(archive_path_, &contents, check));
  // The raw bytes of the archive come back, index included, as the path stops at the archive file
  // itself.
  EXPECT_EQ(builder_.Build(), contents);
  const base::FilePath plain = app_dir_.GetPath().Append("plain.txt");
  ASSERT_TRUE(base::WriteFile(plain, "plain"));
  ASSERT_TRUE(ReadWholeFile(plain, &contents, check));
  EXPECT_EQ("plain", contents);

  // An unpacked entry whose file is gone fails at the disk read.
  ASSERT_TRUE(base::DeleteFile(app_dir_.GetPath().Append("app.pelk.unpacked/native/addon.node")));
  EXPECT_FALSE(ReadWholeFile(archive_path_.Append("native/addon.node"), &contents, check));
  // No packed entry needed a temporary copy.
  EXPECT_THAT(testing_support::ListDirectory(temp_files_.GetPath()), IsEmpty());
}

TEST_F(ReadWholeFileTest, AnArchiveThatFailedIsTriedAgainAndOneThatOpenedStaysAsItWas) {
  const base::FilePath later = app_dir_.GetPath().Append("later.pelk");
  std::string contents;
  // Nothing exists at this path yet. The failure must not be remembered, or the same read after
  // WriteTo below would fail too.
  EXPECT_FALSE(ReadWholeFile(later.Append("main.js"), &contents, testing_support::FuseOffCheck()));
  EXPECT_EQ(nullptr, OpenSharedArchive(later, testing_support::FuseOffCheck()));

  builder_.WriteTo(later);
  ASSERT_TRUE(ReadWholeFile(later.Append("main.js"), &contents, testing_support::FuseOffCheck()));
  EXPECT_EQ("require('./lib/util')", contents);
  scoped_refptr<AppArchive> shared = OpenSharedArchive(later, testing_support::FuseOffCheck());
  ASSERT_NE(nullptr, shared);
  // Once an archive is open, its path alone finds it, with no check passed.
  EXPECT_EQ(shared, OpenSharedArchive(later));

  // Replaced on the disk: the open archive keeps its index.
  ArchiveBuilder other;
  other.AddFile("other.js", "x", {.integrity = false});
  ASSERT_TRUE(base::WriteFile(later, other.Build()));
  EntryInfo entry;
  // Both answers come from the index read at the first opening: main.js is still listed, and
  // other.js, which only the new file has, is not.
  EXPECT_TRUE(OpenSharedArchive(later)->FindFile(base::FilePath("main.js"), &entry));
  EXPECT_FALSE(OpenSharedArchive(later)->FindFile(base::FilePath("other.js"), &entry));
}

// Eight threads ask for a path that has not been opened before, and all of them must get the same
// object.
TEST_F(ReadWholeFileTest, ConcurrentFirstUsesOpenTheArchiveOnce) {
  const base::FilePath path = app_dir_.GetPath().Append("shared.pelk");
  builder_.WriteTo(path);
  // Sized before the threads start, since each writes to its own slot and the vector must not move
  // meanwhile. No lock is needed, as no two threads share a slot.
  std::vector<scoped_refptr<AppArchive>> seen(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i) {
    // The index is captured by value because the loop changes it while the threads run.
    threads.emplace_back([&, i] { seen[i] = OpenSharedArchive(path, testing_support::FuseOffCheck()); });
  }
  for (std::thread& thread : threads) thread.join();
  // If every call had failed, the comparisons below would hold between null pointers.
  ASSERT_NE(nullptr, seen[0]);
  for (const scoped_refptr<AppArchive>& archive : seen) EXPECT_EQ(seen[0], archive);
}

TEST_F(ReadWholeFileTest, AChangedByteInACheckedEntryStopsTheProcess) {
  // Turns the leading 'm' of the content into 'M'.
  TamperWith("lib/util.js");
  const HeaderIntegrityCheck check = CheckedHeader();
  std::string contents;
  // The untouched entries of the archive read, checked.
  ASSERT_TRUE(ReadWholeFile(archive_path_.Append("main.js"), &contents, check));
  EXPECT_EQ("require('./lib/util')", contents);
  // The hash in the message is that of the whole untouched content, 18 bytes, and not of one of
  // its 4-byte blocks. The test thus fixes which record a whole-file read is compared with.
  EXPECT_DEATH(ReadWholeFile(archive_path_.Append("lib/util.js"), &contents, check),
               "expected " + Sha256Hex(std::string_view("module.exports = 1")));
}

}  // namespace
}  // namespace archive
