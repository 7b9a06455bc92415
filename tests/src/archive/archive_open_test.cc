/*
 * Checks how AppArchive::Open treats whole, missing, damaged and altered archives: which error
 * kind comes back, what is logged, and when the process stops instead. A test builds bytes with
 * ArchiveBuilder or ArchiveBytes, writes them to a fresh temp folder and opens them with a
 * HeaderIntegrityCheck that decides whether the index digest is compared. Unreadable or malformed
 * files return an OpenError, while a failed integrity check or a second Open ends the process, so
 * those cases are death tests. A log capture has to exist before Open runs to see its messages.
 * The global allocation operators are replaced so that one test can measure the largest request
 * made during Open.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "engine/base/files/base_paths.h"
#include "engine/base/files/file_util.h"
#include "engine/base/files/path_service.h"
#include "engine/base/files/scoped_temp_dir.h"
#include "src/archive/app_archive.h"
#include "src/archive/archive_format.h"
#include "tests/support/archive_test_util.h"
#include "tests/support/scoped_log_capture.h"

// The largest single allocation since the last reset, to show that a length read from a file is checked before
// anything of that size is allocated.
namespace {
// Shared by all threads that allocate, hence atomic. It is constant-initialized, so allocations
// made by static initializers before main already find it ready.
std::atomic<size_t> g_largest_allocation{0};

// Raises the recorded maximum if this request is larger, then allocates with malloc. The request
// is recorded before malloc is tried, so a huge request that fails still shows up.
void* TrackedAllocate(size_t size) {
  size_t seen = g_largest_allocation.load(std::memory_order_relaxed);
  // A failed exchange reloads `seen`, so the loop ends once this size is stored or another thread
  // has stored one at least as large. Relaxed order is enough because the number guards no other
  // data.
  while (size > seen && !g_largest_allocation.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
  }
  // operator new must return a non-null pointer even for size 0, while malloc(0) may return null,
  // so at least one byte is requested.
  if (void* memory = std::malloc(size ? size : 1)) return memory;
  throw std::bad_alloc();
}
}  // namespace

// These replace the operators for the whole test program, so they have to stand outside any
// namespace. Over-aligned allocations use other overloads and are not counted.
void* operator new(size_t size) { return TrackedAllocate(size); }
void* operator new[](size_t size) { return TrackedAllocate(size); }
// Memory from the operators above comes from malloc, so each matching delete, sized or not, has to
// hand it to free.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, size_t) noexcept { std::free(memory); }

namespace archive {
namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::Field;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing_support::ArchiveBuilder;
using testing_support::ArchiveBytes;
using testing_support::ScopedLogCapture;

// Gives each test its own temp folder, removed with the fixture, and helpers to write an archive
// there and open it.
class ArchiveOpenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The threadsafe style runs the test binary again for each death test instead of continuing in
    // a bare fork. The child repeats the test from SetUp on, with a different temp folder, so
    // expected death messages can't contain the full path.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_TRUE(temp_dir_.CreateUniqueTempDir());
  }

  // Writing under the same name replaces the earlier file, which lets table-driven tests reuse one
  // path. EXPECT is used because ASSERT can't return from a function that yields a value.
  base::FilePath WriteArchive(const std::string& bytes, std::string_view name = "app.pelk") {
    const base::FilePath path = temp_dir_.GetPath().Append(name);
    EXPECT_TRUE(base::WriteFile(path, bytes));
    return path;
  }

  // Opens a new AppArchive each time, since one object may be opened just once. `out` is filled
  // even when opening fails, so a test can look at the state of an archive that did not open;
  // without it the reference is dropped on return.
  static base::Expected<void, OpenError> OpenWith(const base::FilePath& path, const HeaderIntegrityCheck& check,
                                                  scoped_refptr<AppArchive>* out = nullptr) {
    auto archive = base::MakeRefCounted<AppArchive>(path);
    base::Expected<void, OpenError> opened = archive->Open(check);
    if (out) *out = archive;
    return opened;
  }

  base::ScopedTempDir temp_dir_;
};

// Matches one captured message by severity and part of its text. Inside ElementsAre it also
// demands that this was the sole message logged.
auto ErrorMentioning(const std::string& text) {
  return AllOf(Field(&ScopedLogCapture::Message::severity, logging::LOGGING_ERROR),
               Field(&ScopedLogCapture::Message::text, HasSubstr(text)));
}

TEST_F(ArchiveOpenTest, AWellFormedArchiveOpensAndKnowsWhereItsDataStarts) {
  ArchiveBuilder builder;
  builder.AddFile("a.txt", "alpha", {.integrity = false});
  const std::string index_text = builder.IndexText();
  scoped_refptr<AppArchive> archive;
  ASSERT_TRUE(OpenWith(WriteArchive(builder.Build()), testing_support::FuseOffCheck(), &archive));

  // 8 bytes of size record, then the index record: its own 8 bytes of framing and the text padded to 4.
  const uint32_t expected_header_size = 8 + 8 + static_cast<uint32_t>((index_text.size() + 3) / 4 * 4);
  // The text is padded up to a multiple of 4: 13 characters would take (13 + 3) / 4 * 4 = 16
  // bytes, giving a header of 32.
  EXPECT_EQ(expected_header_size, archive->header_size());
  EXPECT_FALSE(archive->header_checked());
  EXPECT_GE(archive->GetDescriptor(), 0);

  EntryInfo entry;
  ASSERT_TRUE(archive->FindFile(base::FilePath("a.txt"), &entry));
  // The first file sits at the very start of the data area, so its absolute offset equals the
  // header size.
  EXPECT_EQ(expected_header_size, entry.offset);
  EXPECT_EQ(5u, entry.size);
}

TEST_F(ArchiveOpenTest, AMissingFileFailsWithoutAnyLog) {
  ScopedLogCapture logs;
  scoped_refptr<AppArchive> archive;
  const base::FilePath path = temp_dir_.GetPath().Append("absent.pelk");
  const base::Expected<void, OpenError> opened = OpenWith(path, testing_support::FuseOffCheck(), &archive);
  ASSERT_FALSE(opened);
  EXPECT_EQ(OpenError::Kind::kNotFound, opened.error().kind);
  // The caller still learns which file it was, though nothing is logged.
  EXPECT_THAT(opened.error().reason, HasSubstr(path.value()));
  EXPECT_THAT(logs.messages(), IsEmpty());
  // After a failed open the object stays usable but empty: it holds no descriptor, and even the
  // root can't be looked up.
  EXPECT_EQ(-1, archive->GetDescriptor());
  EntryStat stat;
  EXPECT_FALSE(archive->StatEntry(base::FilePath(), &stat));
}

TEST_F(ArchiveOpenTest, AFileThatCannotBeOpenedForAnotherReasonLogsAWarning) {
  const base::FilePath directory = temp_dir_.GetPath().Append("folder.pelk");
  // A directory exists but is not a readable file, which separates this case from a missing path:
  // another error kind, and a warning rather than silence.
  ASSERT_TRUE(base::CreateDirectory(directory));
  ScopedLogCapture logs;
  const base::Expected<void, OpenError> opened = OpenWith(directory, testing_support::FuseOffCheck());
  ASSERT_FALSE(opened);
  EXPECT_EQ(OpenError::Kind::kCannotOpen, opened.error().kind);
  // ASSERT stops the test unless there is exactly one message, so indexing element 0 below stays
  // in range.
  ASSERT_THAT(logs.messages(), ElementsAre(Field(&ScopedLogCapture::Message::severity, logging::LOGGING_WARNING)));
  EXPECT_THAT(logs.messages()[0].text, AllOf(HasSubstr(directory.value()), HasSubstr("FILE_ERROR_NOT_A_FILE")));
  EXPECT_THAT(logs.messages()[0].text, HasSubstr(opened.error().reason));
}

// Each damaged header fails to open with an error that names the archive, and never opens an index.
TEST_F(ArchiveOpenTest, DamagedHeadersFailWithAnErrorLog) {
  // The text is 12 characters, so the file is 28 bytes: the size record's payload length at 0, the
  // index record's length H = 20 at 4, that record's own payload length at 8, the string length at
  // 12 and the text from 16. All numbers are little-endian.
  const std::string good = ArchiveBytes(R"({"files":{}})");
  std::string huge_claim = good;
  huge_claim[4] = huge_claim[5] = huge_claim[6] = huge_claim[7] = '\xFF';  // H = 0xFFFFFFFF
  std::string just_beyond = good;
  // 28 - 8 + 4 = 24 replaces H = 20. Rewriting the lowest byte alone is enough because the value
  // fits in it.
  just_beyond[4] = static_cast<char>(good.size() - 8 + 4);  // 4 bytes more than the file holds
  std::string too_small = good;
  // H becomes 2, less than the 8 bytes of framing that come before the text, so no index could
  // fit.
  too_small[4] = 2;
  too_small[5] = too_small[6] = too_small[7] = 0;
  std::string no_size_value = good;
  no_size_value[0] = 0;  // the size record claims an empty payload
  std::string string_too_long = good;
  string_too_long[12] = 0x7F;  // the index string claims more than its record holds
  std::string negative_string = good;
  // Byte 15 is the highest byte of the string length, so 0x80 sets the sign bit of a signed 32-bit
  // number.
  negative_string[15] = '\x80';

  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty file", ""},
      {"shorter than the size record", good.substr(0, 7)},
      {"size record without its value", no_size_value},
      {"index length of 4 GiB", huge_claim},
      {"index length just beyond the file", just_beyond},
      {"index length below its own framing", too_small},
      {"index record cut short", good.substr(0, good.size() - 1)},
      {"index string longer than its record", string_too_long},
      {"negative index string length", negative_string},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const base::FilePath path = WriteArchive(c.bytes);
    // Created anew for each case and after the file is written, so the single expected message
    // must come from this open.
    ScopedLogCapture logs;
    const base::Expected<void, OpenError> opened = OpenWith(path, testing_support::FuseOffCheck());
    ASSERT_FALSE(opened);
    EXPECT_EQ(OpenError::Kind::kDamagedHeader, opened.error().kind);
    EXPECT_THAT(opened.error().reason, HasSubstr(path.value()));
    // The returned reason has to appear in the one logged error, so the caller and the log tell
    // the same story.
    ASSERT_THAT(logs.messages(), ElementsAre(ErrorMentioning(opened.error().reason)));
  }
}

TEST_F(ArchiveOpenTest, AShortReadSaysWhereTheFileEndsAndNothingOfAnEarlierError) {
  // Shorter than the size record: the first read comes back short.
  const std::string good = ArchiveBytes(R"({"files":{}})");
  for (const std::string& bytes : {good.substr(0, 7), good.substr(0, 1)}) {
    const base::FilePath path = WriteArchive(bytes);
    auto archive = base::MakeRefCounted<AppArchive>(path);
    ScopedLogCapture logs;
    // A short read is not a system error and leaves errno alone, so a message that printed errno
    // would blame a permission problem that never happened.
    errno = EACCES;  // left over from some earlier call
    EXPECT_FALSE(archive->Open(testing_support::FuseOffCheck()));
    ASSERT_THAT(logs.messages(), ElementsAre(ErrorMentioning("the file ends after " + std::to_string(bytes.size()))));
    EXPECT_THAT(logs.messages()[0].text, ::testing::Not(HasSubstr("errno")));
    EXPECT_THAT(logs.messages()[0].text, ::testing::Not(HasSubstr(std::strerror(EACCES))));
  }
}

TEST_F(ArchiveOpenTest, AnIndexLengthOf4GiBIsRefusedBeforeAnythingThatBigIsAllocated) {
  std::string bytes = ArchiveBytes(R"({"files":{}})", std::string(100, 'x'));
  bytes[4] = bytes[5] = bytes[6] = bytes[7] = '\xFF';
  const base::FilePath path = WriteArchive(bytes);
  auto archive = base::MakeRefCounted<AppArchive>(path);
  ScopedLogCapture logs;
  // Reset right before Open, so that building and writing the archive don't count.
  g_largest_allocation = 0;
  EXPECT_FALSE(archive->Open(testing_support::FuseOffCheck()));
  // The limit is 1 MiB, far above what this tiny index needs and about 4096 times below the
  // claimed 4294967295 bytes.
  EXPECT_LT(g_largest_allocation.load(), 1u << 20);
  EXPECT_THAT(logs.messages(), ElementsAre(ErrorMentioning("4294967295")));
}

// Here the framing is sound and the text itself is wrong, which gives kBadIndex rather than
// kDamagedHeader. Unlike the header errors, the message must not contain the path.
TEST_F(ArchiveOpenTest, AnIndexThatIsNotAJsonObjectFailsWithAnErrorWithoutThePath) {
  for (const char* text : {"[1, 2]", "\"files\"", "12", "{\"files\": ", "", "null"}) {
    SCOPED_TRACE(text);
    const base::FilePath path = WriteArchive(ArchiveBytes(text));
    ScopedLogCapture logs;
    const base::Expected<void, OpenError> opened = OpenWith(path, testing_support::FuseOffCheck());
    ASSERT_FALSE(opened);
    EXPECT_EQ(OpenError::Kind::kBadIndex, opened.error().kind);
    ASSERT_THAT(logs.messages(), ElementsAre(ErrorMentioning(opened.error().reason)));
    EXPECT_THAT(logs.messages()[0].text, ::testing::Not(HasSubstr(path.value())));
  }
}

TEST_F(ArchiveOpenTest, AnEntryNamedDotOrDotDotAnywhereInTheTreeIsRefused) {
  // A folder named ".." with a link beside it would give real paths outside the archive's text.
  const struct {
    const char* index;
    const char* entry;
  } cases[] = {
      {R"({"files": {"..": {"files": {}}, "u.js": {"link": "../evil.js"}}})", ".."},
      {R"({"files": {".": {"size": 1, "offset": "0"}}})", "."},
      {R"({"files": {"a": {"files": {"b": {"files": {"..": {"link": "a"}}}}}}})", "a/b/.."},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.index);
    const base::FilePath path = WriteArchive(ArchiveBytes(test_case.index));
    ScopedLogCapture logs;
    // No entry is looked up, so the refusal has to come from a walk over the whole tree during
    // Open.
    EXPECT_FALSE(OpenWith(path, testing_support::FuseOffCheck()));
    // The message gives the entry's path from the root, such as a/b/.. for the nested case; the
    // leading ": " pins where that path begins.
    EXPECT_THAT(logs.messages(), ElementsAre(ErrorMentioning(std::string(": ") + test_case.entry)));
  }
  // Dots inside a name are just characters.
  const base::FilePath path = WriteArchive(ArchiveBytes(R"({"files": {"...": {"files": {".a..": {"files": {}}}}}})"));
  EXPECT_TRUE(OpenWith(path, testing_support::FuseOffCheck()));
}

TEST_F(ArchiveOpenTest, TheIndexMayCarryCommentsAndTrailingCommas) {
  const base::FilePath path = WriteArchive(ArchiveBytes("// packed by hand\n{\"files\": {\"d\": {\"files\": {},},},}"));
  scoped_refptr<AppArchive> archive;
  ASSERT_TRUE(OpenWith(path, testing_support::FuseOffCheck(), &archive));
  EntryStat stat;
  // Finding the folder shows that the tolerant parse kept the content and did not merely accept
  // the text.
  ASSERT_TRUE(archive->StatEntry(base::FilePath("d"), &stat));
  EXPECT_EQ(EntryKind::kDirectory, stat.kind);
}

TEST_F(ArchiveOpenTest, OpeningTwiceStopsTheProcess) {
  const base::FilePath path = WriteArchive(ArchiveBytes(R"({"files":{}})"));
  auto archive = base::MakeRefCounted<AppArchive>(path);
  ASSERT_TRUE(archive->Open(testing_support::FuseOffCheck()));
  // A second Open counts as a programming error, so it ends the process even though the first one
  // succeeded and the file is unchanged.
  EXPECT_DEATH(archive->Open(testing_support::FuseOffCheck()), "opened twice");
}

// Header integrity, with the fuse value given to the reader rather than taken from this build.
class HeaderIntegrityTest : public ArchiveOpenTest {
 protected:
  // The base SetUp comes first because it creates the temp folder and sets the death test style.
  // The three entries cover a packed file with a record, a packed one without, and an unpacked one
  // without.
  void SetUp() override {
    ArchiveOpenTest::SetUp();
    builder_.AddFile("main.js", "console.log('hi')", {.block_size = 8});
    builder_.AddFile("bare.txt", "no record", {.integrity = false});
    builder_.AddFile("native/addon.node", "ELF", {.unpacked = true, .integrity = false});
    // Taken after the last AddFile, since another entry would change the index text and with it
    // the digest the tests expect.
    index_text_ = builder_.IndexText();
  }

  ArchiveBuilder builder_;
  std::string index_text_;
};

TEST_F(HeaderIntegrityTest, AMatchingIndexIsCheckedAndItsEntriesCarryTheirRecords) {
  scoped_refptr<AppArchive> archive;
  ASSERT_TRUE(OpenWith(WriteArchive(builder_.Build()), testing_support::FuseOnCheckExpecting(index_text_), &archive));
  EXPECT_TRUE(archive->header_checked());

  EntryInfo entry;
  ASSERT_TRUE(archive->FindFile(base::FilePath("main.js"), &entry));
  ASSERT_TRUE(entry.integrity.has_value());
  EXPECT_EQ(Sha256Hex(std::string_view("console.log('hi')")), entry.integrity->whole_digest);
  EXPECT_EQ(8u, entry.integrity->block_size);
  // The content is 17 bytes, so blocks of 8 give 8 + 8 + 1: three digests, the last for a single
  // byte.
  EXPECT_EQ(3u, entry.integrity->block_digests.size());

  // An unpacked entry is found without its record being read.
  EntryInfo unpacked;
  ASSERT_TRUE(archive->FindFile(base::FilePath("native/addon.node"), &unpacked));
  EXPECT_TRUE(unpacked.unpacked);
  EXPECT_FALSE(unpacked.integrity.has_value());
}

TEST_F(HeaderIntegrityTest, AChangedIndexByteStopsTheProcessWithBothDigests) {
  std::string bytes = builder_.Build();
  // The index comes before the data, so the first match is the name inside the index.
  const size_t name = bytes.find("main.js");
  ASSERT_NE(std::string::npos, name);
  // Swapping one letter keeps every length and the JSON valid, so nothing but the digest can
  // reveal the change.
  bytes[name] = 'M';
  std::string changed_text = index_text_;
  changed_text[changed_text.find("main.js")] = 'M';
  const base::FilePath path = WriteArchive(bytes);

  // The digest covers the index text alone, without framing or padding, which is why the same edit
  // on `changed_text` gives the computed value.
  const std::string pattern = "expected " + Sha256Hex(index_text_) + ", computed " + Sha256Hex(changed_text);
  EXPECT_DEATH(OpenWith(path, testing_support::FuseOnCheckExpecting(index_text_)), pattern);

  // With the fuse off the same file opens, and entries without records are readable.
  scoped_refptr<AppArchive> archive;
  ASSERT_TRUE(OpenWith(path, testing_support::FuseOffCheck(), &archive));
  EntryInfo entry;
  EXPECT_TRUE(archive->FindFile(base::FilePath("bare.txt"), &entry));
  EXPECT_FALSE(entry.integrity.has_value());
}

TEST_F(HeaderIntegrityTest, AfterACheckedHeaderAPackedEntryWithoutARecordStopsTheProcess) {
  scoped_refptr<AppArchive> archive;
  ASSERT_TRUE(OpenWith(WriteArchive(builder_.Build()), testing_support::FuseOnCheckExpecting(index_text_), &archive));
  EntryInfo entry;
  // Open succeeds with such an entry in the index; the stop comes at the lookup. Unpacked entries
  // are exempt, as the addon lookup in the test above shows.
  EXPECT_DEATH(archive->FindFile(base::FilePath("bare.txt"), &entry), "no valid integrity record");
}

TEST_F(HeaderIntegrityTest, AMissingOrUnusableExpectedRecordStopsTheProcess) {
  const base::FilePath path = WriteArchive(builder_.Build());

  HeaderIntegrityCheck no_record = testing_support::FuseOnCheckExpecting(index_text_);
  // The archive still has a key path, so it is meant to be checked. A missing digest then stops
  // the process instead of skipping the check.
  no_record.expected_record_for = [](const std::string&) { return std::optional<IntegrityRecord>(); };
  EXPECT_DEATH(OpenWith(path, no_record), "no integrity record was built in for the archive app.pelk");

  HeaderIntegrityCheck kind_none = testing_support::FuseOnCheckExpecting(index_text_);
  kind_none.expected_record_for = [](const std::string&) {
    IntegrityRecord record;
    record.kind = DigestKind::kNone;
    return std::optional<IntegrityRecord>(record);
  };
  EXPECT_DEATH(OpenWith(path, kind_none), "app.pelk names no algorithm");

  // An upper-case digest is a different text, so it never matches.
  HeaderIntegrityCheck upper_case = testing_support::FuseOnCheckExpecting(index_text_);
  // The digest has the right value and differs in letter case alone, so the expected failure is a
  // mismatch and not a missing algorithm.
  upper_case.expected_record_for = [this](const std::string&) {
    IntegrityRecord record;
    for (char c : Sha256Hex(index_text_)) record.whole_digest.push_back(static_cast<char>(std::toupper(c)));
    return std::optional<IntegrityRecord>(record);
  };
  EXPECT_DEATH(OpenWith(path, upper_case), "does not match its integrity record");
}

TEST_F(HeaderIntegrityTest, AnArchiveWithoutAKeyPathIsNotChecked) {
  // This digest could not match the index, so a successful open proves that the comparison was
  // skipped and did not just pass.
  HeaderIntegrityCheck check = testing_support::FuseOnCheckExpecting("some other index");
  check.key_path_for = [](const base::FilePath&) { return std::optional<std::string>(); };
  scoped_refptr<AppArchive> archive;
  ASSERT_TRUE(OpenWith(WriteArchive(builder_.Build()), check, &archive));
  EXPECT_FALSE(archive->header_checked());
  EntryInfo entry;
  ASSERT_TRUE(archive->FindFile(base::FilePath("main.js"), &entry));
  // main.js does have a record in the index, but records are handed out only after a checked
  // header.
  EXPECT_FALSE(entry.integrity.has_value());
}

// The build's own check: key paths are relative to the resources folder beside the executable, and this test
// build records no digests.
TEST_F(HeaderIntegrityTest, ThisBuildKeysArchivesByTheirPathUnderTheResourcesFolder) {
  // Makes the temp folder count as the executable's folder, so the build's own key function looks
  // for `resources` inside it.
  ASSERT_TRUE(base::PathService::Override(base::DIR_EXE, temp_dir_.GetPath()));
  const base::FilePath resources = temp_dir_.GetPath().Append("resources");
  // The folder is not created until further down, so the key follows from the path alone.
  EXPECT_EQ("app.pelk", ArchiveIntegrityKeyPath(resources.Append("app.pelk")));
  EXPECT_EQ("sub/extra.pelk", ArchiveIntegrityKeyPath(resources.Append("sub/extra.pelk")));
  EXPECT_EQ(std::nullopt, ArchiveIntegrityKeyPath(temp_dir_.GetPath().Append("app.pelk")));
  EXPECT_EQ(std::nullopt, BuiltInHeaderRecord("app.pelk"));
  EXPECT_EQ(std::nullopt, BuiltInHeaderRecord(""));

  ASSERT_TRUE(base::CreateDirectory(resources));
  const base::FilePath inside = resources.Append("app.pelk");
  ASSERT_TRUE(base::WriteFile(inside, builder_.Build()));
  HeaderIntegrityCheck check = HeaderIntegrityCheck::ForThisBuild();
  // Turned on by hand so that the check runs whatever this build's fuse says; the key and record
  // lookups remain the build's own.
  check.fuse_on = true;
  EXPECT_DEATH(OpenWith(inside, check), "no integrity record was built in for the archive app.pelk");
  // Outside the resources folder nothing is checked.
  EXPECT_TRUE(OpenWith(WriteArchive(builder_.Build(), "elsewhere.pelk"), check));
  // The override is process-wide and would otherwise point later tests at a folder that is deleted
  // with this fixture.
  base::PathService::RemoveOverrideForTesting(base::DIR_EXE);
}

}  // namespace
}  // namespace archive
