/*
 * Checks how a path is resolved inside an archive's index and how a file node's JSON fields become
 * an EntryInfo. The fixture writes a real archive and queries it through AppArchive, while the
 * link limit tests build an ArchiveIndex straight from JSON to hold cycles and long chains. A link
 * in the middle of a path is followed; at the end FindFile and ListDirectory follow it, while
 * StatEntry reports the link itself. The last tests call ReadEntryRecord on single nodes: a
 * malformed position or size returns false, but a bad integrity record, when one is required,
 * stops the process.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/files/file_util.h"
#include "engine/base/files/scoped_temp_dir.h"
#include "engine/base/values/json_reader.h"
#include "src/archive/app_archive.h"
#include "src/archive/archive_format.h"
#include "src/archive/archive_index.h"
#include "tests/support/archive_test_util.h"

namespace archive {
namespace {

using ::testing::ElementsAre;
using testing_support::ArchiveBuilder;

// One archive with every kind of node:
//   a/b.txt  a/c/d.txt  x/y/z.txt  x/y/w.txt  top.txt  l -> x/y  lf -> top.txt  tool (executable)
//   native/addon.node (unpacked)
class ArchiveLookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_dir_.CreateUniqueTempDir());
    ArchiveBuilder builder;
    builder.AddFile("a/b.txt", "bee", {.integrity = false})
        .AddFile("a/c/d.txt", "dee", {.integrity = false})
        .AddFile("x/y/z.txt", "zed!", {.integrity = false})
        .AddFile("x/y/w.txt", "w", {.integrity = false})
        .AddFile("top.txt", "top", {.integrity = false})
        .AddFile("tool", "#!", {.executable = true, .integrity = false})
        .AddFile("native/addon.node", "ELF", {.unpacked = true, .integrity = false})
        .AddLink("l", "x/y")
        .AddLink("lf", "top.txt");
    const base::FilePath path = temp_dir_.GetPath().Append("app.pelk");
    builder.WriteTo(path);
    archive_ = base::MakeRefCounted<AppArchive>(path);
    // The entries above carry no integrity record, which the lookups accept because the archive is
    // opened with the check off.
    ASSERT_TRUE(archive_->Open(testing_support::FuseOffCheck()));
  }

  // Turns the bool and the out-parameter into an optional, so a failed lookup cannot be confused
  // with a default EntryStat.
  std::optional<EntryStat> Stat(std::string_view path) const {
    EntryStat stat;
    if (!archive_->StatEntry(base::FilePath(path), &stat)) return std::nullopt;
    return stat;
  }
  std::optional<EntryInfo> Find(std::string_view path) const {
    EntryInfo entry;
    if (!archive_->FindFile(base::FilePath(path), &entry)) return std::nullopt;
    return entry;
  }

  base::ScopedTempDir temp_dir_;
  // Declared after temp_dir_, so it is released first, before the directory that holds its file is
  // deleted.
  scoped_refptr<AppArchive> archive_;
};

TEST_F(ArchiveLookupTest, PathsResolveByTheSeparatorRules) {
  const struct {
    const char* path;
    std::optional<EntryKind> kind;  // nullopt: not found
    uint32_t size;
  } cases[] = {
      {"", EntryKind::kDirectory, 0},  // the root
      {"a", EntryKind::kDirectory, 0},
      {"a/b.txt", EntryKind::kFile, 3},
      {"/a/b.txt", EntryKind::kFile, 3},     // a leading separator changes nothing
      {"a\\c\\d.txt", EntryKind::kFile, 3},  // either separator
      {"a/c\\d.txt", EntryKind::kFile, 3},
      {"a//top.txt", EntryKind::kFile, 3},  // an empty segment goes back to the root
      {"a//b.txt", std::nullopt, 0},
      {"a/", EntryKind::kDirectory, 0},  // a trailing separator names the root...
      {"nothing/", std::nullopt, 0},     // ...but the segments before it must exist
      {"l/z.txt", EntryKind::kFile, 4},  // a link in a middle segment is followed
      {"l", EntryKind::kLink, 0},        // and reported at the final node
      {"lf", EntryKind::kLink, 0},
      {"a/b.txt/x", std::nullopt, 0},  // a file has no children
      {"A/b.txt", std::nullopt, 0},    // names are exact
      {"missing", std::nullopt, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const std::optional<EntryStat> stat = Stat(c.path);
    // Ends the test on a mismatch, so that neither optional is read while empty below.
    ASSERT_EQ(c.kind.has_value(), stat.has_value());
    if (!stat) continue;
    EXPECT_EQ(*c.kind, stat->kind);
    EXPECT_EQ(c.size, stat->size);
    if (stat->kind == EntryKind::kLink) {
      EXPECT_EQ(0u, stat->offset);
    }
  }
}

TEST_F(ArchiveLookupTest, FindFileFollowsLinksAndNeedsAFile) {
  EXPECT_FALSE(Find(""));  // the root has no content length
  EXPECT_FALSE(Find("a"));
  EXPECT_FALSE(Find("l"));  // a link to a directory
  ASSERT_TRUE(Find("lf"));
  // Equal offsets show that both paths reached the same entry, because the packed files of this
  // archive have different, non-empty contents.
  EXPECT_EQ(Find("top.txt")->offset, Find("lf")->offset);
  ASSERT_TRUE(Find("l/z.txt"));
  EXPECT_EQ(Find("x/y/z.txt")->offset, Find("l/z.txt")->offset);

  const std::optional<EntryInfo> tool = Find("tool");
  ASSERT_TRUE(tool);
  EXPECT_TRUE(tool->executable);
  EXPECT_FALSE(Find("top.txt")->executable);

  const std::optional<EntryInfo> addon = Find("native/addon.node");
  ASSERT_TRUE(addon);
  EXPECT_TRUE(addon->unpacked);
  EXPECT_EQ(0u, addon->offset);
  EXPECT_EQ(3u, addon->size);
}

TEST_F(ArchiveLookupTest, ResolveLinkTakesOneHopAtTheFinalNodeOnly) {
  base::FilePath target;
  ASSERT_TRUE(archive_->ResolveLink(base::FilePath("l"), &target));
  EXPECT_EQ(base::FilePath("x/y"), target);
  // Only the last node is asked for a link. In l/z.txt it is a file, so the path comes back
  // unchanged, with l not rewritten to x/y; a plain file such as top.txt also succeeds with its
  // own path.
  ASSERT_TRUE(archive_->ResolveLink(base::FilePath("l/z.txt"), &target));
  EXPECT_EQ(base::FilePath("l/z.txt"), target);
  ASSERT_TRUE(archive_->ResolveLink(base::FilePath("top.txt"), &target));
  EXPECT_EQ(base::FilePath("top.txt"), target);
  EXPECT_FALSE(archive_->ResolveLink(base::FilePath("missing"), &target));
}

TEST_F(ArchiveLookupTest, ListDirectoryGivesNamesInByteOrderAndFollowsALinkToADirectory) {
  std::vector<base::FilePath> names;
  ASSERT_TRUE(archive_->ListDirectory(base::FilePath(""), &names));
  EXPECT_THAT(names,
              ElementsAre(base::FilePath("a"), base::FilePath("l"), base::FilePath("lf"), base::FilePath("native"),
                          base::FilePath("tool"), base::FilePath("top.txt"), base::FilePath("x")));
  names.clear();
  ASSERT_TRUE(archive_->ListDirectory(base::FilePath("l"), &names));
  EXPECT_THAT(names, ElementsAre(base::FilePath("w.txt"), base::FilePath("z.txt")));

  // Names are appended to what the caller holds.
  ASSERT_TRUE(archive_->ListDirectory(base::FilePath("a/c"), &names));
  EXPECT_EQ(3u, names.size());

  EXPECT_FALSE(archive_->ListDirectory(base::FilePath("top.txt"), &names));
  // The link is followed before the directory check, so lf fails just like top.txt, which it leads
  // to.
  EXPECT_FALSE(archive_->ListDirectory(base::FilePath("lf"), &names));
  EXPECT_FALSE(archive_->ListDirectory(base::FilePath("missing"), &names));
}

// Malformed JSON, or a value that is not an object, ends the test program with the text printed. A
// false result in the tests therefore comes from the lookup and not from a slip in the input.
base::Value::Dict ParseIndex(std::string_view json) {
  std::optional<base::Value> value = base::JSONReader::Read(json);
  CHECK(value && value->is_dict()) << json;
  return std::move(*value).TakeDict();
}

// Links come from a file that may be hostile: a cycle or an endless chain fails the lookup, it does not recurse
// until the stack runs out.
TEST(ArchiveLinkLimitTest, CyclesFailTheLookup) {
  // self and ping loop at the final node. deep leads to deep/x, so following it needs deep again
  // in the middle of the new path, and up leads to /up/up, which names the link in both places.
  const ArchiveIndex index(ParseIndex(R"({"files": {
      "self": {"link": "self"},
      "ping": {"link": "pong"}, "pong": {"link": "ping"},
      "deep": {"link": "deep/x"},
      "up": {"link": "/up/up"}}})"),
                           100, /*integrity_required=*/false);
  EntryInfo entry;
  EntryStat stat;
  std::vector<std::string> names;
  for (const char* path : {"self", "self/x", "ping", "ping/x", "deep", "deep/y", "up", "up/z"}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(index.FindFile(path, &entry));
    EXPECT_FALSE(index.ListDirectory(path, &names));
  }
  EXPECT_EQ(nullptr, FindNode("deep/y", index.root()));
  // Only the final node is looked at, without following it, so a link in a cycle still reports its
  // kind. For up/z the link stands in the middle and has to be followed, which fails.
  EXPECT_TRUE(index.StatEntry("self", &stat));  // the link itself is there
  EXPECT_EQ(EntryKind::kLink, stat.kind);
  EXPECT_FALSE(index.StatEntry("up/z", &stat));
}

TEST(ArchiveLinkLimitTest, ChainsResolveUpToTheHopLimit) {
  // Final links: f<i> -> f<i-1> -> ... -> f0 -> t/f; directory links: t/d -> t, so t/d/d/.../f is t/f.
  std::string json = R"({"files": {"t": {"files": {"f": {"size": 1, "offset": "0"}, "d": {"link": "t"}}},
                                    "f0": {"link": "t/f"})";
  // f0 needs one hop to reach t/f and f1 needs two, so the link numbered i needs i + 1 hops.
  for (int i = 1; i < 100; ++i) {
    json += ", \"f" + std::to_string(i) + "\": {\"link\": \"f" + std::to_string(i - 1) + "\"}";
  }
  json += "}}";
  const ArchiveIndex index(ParseIndex(json), 100, /*integrity_required=*/false);
  // For two hops this gives t/d/d/f, where each d leads back to t and costs one hop.
  auto through_directory_links = [](int hops) {
    std::string path = "t/";
    for (int i = 0; i < hops; ++i) path += "d/";
    return path + "f";
  };

  EntryInfo entry;
  EXPECT_TRUE(index.FindFile("f0", &entry));
  EXPECT_TRUE(index.FindFile("f" + std::to_string(kMaxLinkHops - 1), &entry));  // kMaxLinkHops hops
  EXPECT_FALSE(index.FindFile("f" + std::to_string(kMaxLinkHops), &entry));
  // f99 needs 100 hops, so these expectations hold only while kMaxLinkHops is below 100.
  EXPECT_FALSE(index.FindFile("f99", &entry));

  // Each d leads straight to a directory, yet the path fails with one d more than kMaxLinkHops:
  // hops add up over the whole lookup and do not start again at each segment.
  EXPECT_TRUE(index.FindFile(through_directory_links(kMaxLinkHops), &entry));
  EXPECT_FALSE(index.FindFile(through_directory_links(kMaxLinkHops + 1), &entry));
  EXPECT_NE(nullptr, FindNode(through_directory_links(kMaxLinkHops), index.root()));
  EXPECT_EQ(nullptr, FindNode(through_directory_links(kMaxLinkHops + 1), index.root()));
  std::vector<std::string> names;
  EXPECT_TRUE(index.ListDirectory("t/d/d", &names));
  EXPECT_THAT(names, ElementsAre("d", "f"));
  std::string too_deep = "t";
  // The loop includes kMaxLinkHops itself, so the path has one link more than the limit allows.
  // The last d is the final node, and its hop counts as well.
  for (int i = 0; i <= kMaxLinkHops; ++i) too_deep += "/d";
  EXPECT_FALSE(index.ListDirectory(too_deep, &names));
}

TEST(ArchiveLinkLimitTest, AFolderLinkInTheMiddleOfAPathFollowsItsWholeChain) {
  // d2 -> d1 -> dir, d40 -> ... -> d1: a chain of folder links, each named in the middle of a path.
  std::string json = R"({"files": {"dir": {"files": {"f.js": {"size": 1, "offset": "0"}}}, "d1": {"link": "dir"})";
  // d1 needs one hop to reach dir, so the link numbered i needs i hops. The loop runs to
  // kMaxLinkHops + 1 to have one link just over the limit.
  for (int i = 2; i <= kMaxLinkHops + 1; ++i) {
    json += ", \"d" + std::to_string(i) + "\": {\"link\": \"d" + std::to_string(i - 1) + "\"}";
  }
  json += "}}";
  const ArchiveIndex index(ParseIndex(json), 100, /*integrity_required=*/false);
  EntryInfo entry;
  EntryStat stat;
  std::vector<std::string> names;
  for (const std::string& link : {std::string("d1"), std::string("d2"), "d" + std::to_string(kMaxLinkHops)}) {
    SCOPED_TRACE(link);
    EXPECT_TRUE(index.FindFile(link + "/f.js", &entry));
    EXPECT_TRUE(index.StatEntry(link + "/f.js", &stat));
    EXPECT_EQ(EntryKind::kFile, stat.kind);
    names.clear();
    EXPECT_TRUE(index.ListDirectory(link, &names));
    EXPECT_THAT(names, ElementsAre("f.js"));
  }
  // One hop more than the limit fails, like a chain at the end of a path.
  EXPECT_FALSE(index.FindFile("d" + std::to_string(kMaxLinkHops + 1) + "/f.js", &entry));
}

// The fields of a file node, read by ReadEntryRecord.
TEST(ReadEntryRecordTest, ReadsOnlyWellFormedFileNodes) {
  const struct {
    const char* node;
    uint32_t size;
    uint64_t offset;  // with a header size of 100
    // Set only by the JSON value true: the string "no" counts as false, so that node still needs
    // its position.
    bool unpacked;
    // Comes out false for an unpacked entry even when its node says true, and also for the string
    // "yes".
    bool executable;
  } cases[] = {
      {R"({"size": 3, "offset": "0"})", 3, 100, false, false},
      {R"({"size": 0, "offset": "25", "executable": true})", 0, 125, false, true},
      {R"({"size": 3, "offset": "7", "executable": "yes"})", 3, 107, false, false},
      {R"({"size": 3, "offset": "007"})", 3, 107, false, false},
      {R"({"size": 3, "unpacked": true})", 3, 0, true, false},  // no position needed
      {R"({"size": 3, "unpacked": true, "offset": "x", "executable": true})", 3, 0, true, false},
      {R"({"size": 3, "unpacked": false, "offset": "4"})", 3, 104, false, false},
      {R"({"size": 3, "unpacked": "no", "offset": "4"})", 3, 104, false, false},
      {R"({"size": 2147483647, "offset": "0"})", 2147483647u, 100, false, false},
      {R"({"size": 3, "offset": "9223372036854775707"})", 3, 9223372036854775807u, false, false},
  };
  // The expected offset is the header size plus the decimal digits: 25 becomes 125 and 007 becomes
  // 107. The largest position that fits is 9223372036854775707, since adding 100 gives
  // 9223372036854775807, the highest signed 64-bit value.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.node);
    EntryInfo entry;
    ASSERT_TRUE(ReadEntryRecord(&entry, 100, /*integrity_required=*/false, ParseIndex(c.node)));
    EXPECT_EQ(c.size, entry.size);
    EXPECT_EQ(c.offset, entry.offset);
    EXPECT_EQ(c.unpacked, entry.unpacked);
    EXPECT_EQ(c.executable, entry.executable);
    EXPECT_FALSE(entry.integrity.has_value());
  }

  // The position must be all decimal digits, the size a non-negative 32-bit integer.
  const char* const unreadable[] = {
      R"({"size": 3, "offset": "+4"})",
      R"({"size": 3, "offset": "-4"})",
      R"({"size": 3, "offset": " 4"})",
      R"({"size": 3, "offset": "4 "})",
      R"({"size": 3, "offset": "4a"})",
      R"({"size": 3, "offset": "0x4"})",
      R"({"size": 3, "offset": ""})",
      R"({"size": 3, "offset": 4})",
      R"({"size": 3})",
      R"({"size": 3, "unpacked": false})",
      R"({"offset": "4"})",
      R"({"size": "3", "offset": "4"})",
      R"({"size": 3.5, "offset": "4"})",
      R"({"size": 4294967295, "offset": "4"})",  // not a 32-bit integer in the index
      R"({"size": -1, "offset": "4"})",          // would read as a 4 GiB entry
      R"({"size": 3, "offset": "18446744073709551615"})",
      R"({"size": 3, "offset": "9223372036854775708"})",  // beyond a file offset with the header
  };
  // The last two positions are all digits but fail on range. With the header of 100 added,
  // 18446744073709551615 would wrap to 99 in unsigned 64-bit arithmetic, and 9223372036854775708
  // would land one past the signed 64-bit limit.
  for (const char* node : unreadable) {
    SCOPED_TRACE(node);
    EntryInfo entry;
    EXPECT_FALSE(ReadEntryRecord(&entry, 100, /*integrity_required=*/false, ParseIndex(node)));
  }
}

TEST(ReadEntryRecordTest, RequiredIntegrityRecordsAreReadWhole) {
  EntryInfo entry;
  // Digests are taken as plain strings here and not compared with any content, so abc and b1 are
  // enough to show that each field arrives in its place.
  ASSERT_TRUE(ReadEntryRecord(&entry, 0, /*integrity_required=*/true, ParseIndex(R"({"size": 3, "offset": "0",
      "integrity": {"algorithm": "SHA256", "hash": "abc", "blockSize": 2, "blocks": ["b1", "b2"]}})")));
  ASSERT_TRUE(entry.integrity.has_value());
  EXPECT_EQ(DigestKind::kSha256, entry.integrity->kind);
  EXPECT_EQ("abc", entry.integrity->whole_digest);
  EXPECT_EQ(2u, entry.integrity->block_size);
  EXPECT_THAT(entry.integrity->block_digests, ElementsAre("b1", "b2"));

  // An unpacked entry is found without its record, even when records are required.
  EntryInfo unpacked;
  ASSERT_TRUE(ReadEntryRecord(&unpacked, 0, true, ParseIndex(R"({"size": 3, "unpacked": true})")));
  EXPECT_FALSE(unpacked.integrity.has_value());
}

TEST(ReadEntryRecordDeathTest, AMissingOrMalformedRequiredRecordStopsTheProcess) {
  // The threadsafe style runs the test binary again for each death check instead of only forking,
  // so threads already running in the parent do not disturb the child.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string good = R"("algorithm": "SHA256", "hash": "abc", "blockSize": 2, "blocks": ["b1"])";
  const struct {
    // The JSON value of the integrity key; nullptr leaves the key out altogether.
    const char* integrity;
    // Searched for in what the dying process prints. A wrong element inside the block list has its
    // own message, unlike a list that is missing or is not a list.
    const char* message;
  } cases[] = {
      {nullptr, "no valid integrity record"},
      {R"("SHA256")", "no valid integrity record"},
      {R"({"hash": "abc", "blockSize": 2, "blocks": []})", "no valid integrity record"},
      {R"({"algorithm": "SHA512", "hash": "abc", "blockSize": 2, "blocks": []})", "no valid integrity record"},
      {R"({"algorithm": "sha256", "hash": "abc", "blockSize": 2, "blocks": []})", "no valid integrity record"},
      {R"({"algorithm": "SHA256", "blockSize": 2, "blocks": []})", "no valid integrity record"},
      {R"({"algorithm": "SHA256", "hash": 12, "blockSize": 2, "blocks": []})", "no valid integrity record"},
      {R"({"algorithm": "SHA256", "hash": "abc", "blocks": []})", "no valid integrity record"},
      {R"({"algorithm": "SHA256", "hash": "abc", "blockSize": 0, "blocks": []})", "no valid integrity record"},
      {R"({"algorithm": "SHA256", "hash": "abc", "blockSize": -2, "blocks": []})", "no valid integrity record"},
      {R"({"algorithm": "SHA256", "hash": "abc", "blockSize": "2", "blocks": []})", "no valid integrity record"},
      {R"({"algorithm": "SHA256", "hash": "abc", "blockSize": 2})", "no valid integrity record"},
      {R"({"algorithm": "SHA256", "hash": "abc", "blockSize": 2, "blocks": "b1"})", "no valid integrity record"},
      {R"({"algorithm": "SHA256", "hash": "abc", "blockSize": 2, "blocks": ["b1", 2]})", "not a string"},
  };
  // Sanity: the well-formed record reads.
  EntryInfo entry;
  // Shows that the size, the offset and the way the record is wrapped are right, so the deaths
  // below come from the record alone.
  ASSERT_TRUE(
      ReadEntryRecord(&entry, 0, true, ParseIndex("{\"size\": 3, \"offset\": \"0\", \"integrity\": {" + good + "}}")));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.integrity ? c.integrity : "(none)");
    const std::string node = std::string(R"({"size": 3, "offset": "0")") +
                             (c.integrity ? std::string(R"(, "integrity": )") + c.integrity : "") + "}";
    const base::Value::Dict parsed = ParseIndex(node);
    EXPECT_DEATH(ReadEntryRecord(&entry, 0, true, parsed), c.message);
  }
}

}  // namespace
}  // namespace archive
