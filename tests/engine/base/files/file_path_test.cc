/*
 * Pins down FilePath as pure text handling: splitting, joining, extensions, comparison and
 * conversion, without touching the disk. Most tests walk a table of inputs and expected results,
 * with SCOPED_TRACE naming the row that failed. Expected values are compared as FilePath objects,
 * which differ when their text differs, so a stray separator in a result fails the test.
 */
#include "engine/base/files/file_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace base {
namespace {

using Components = std::vector<std::string>;

// Trailing separators are ignored before the split, so "a/b/" gives "a" and "b", and a run of them
// counts as one. A path without a directory part has ".", and the root is its own directory and
// base name. Dots are not resolved: "../a/.." splits into "../a" and "..".
TEST(FilePathTest, DirNameAndBaseName) {
  const struct {
    std::string path, dir_name, base_name;
  } cases[] = {
      {"", ".", ""},      {"/", "/", "/"},           {"///", "/", "/"},
      {"a", ".", "a"},    {"/a", "/", "a"},          {"//a", "/", "a"},
      {"a/b/", "a", "b"}, {"a//b", "a", "b"},        {"/a/b/c.png", "/a/b", "c.png"},
      {"./a", ".", "a"},  {"../a/..", "../a", ".."},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE("'" + test.path + "'");
    EXPECT_EQ(FilePath(test.dir_name), FilePath(test.path).DirName());
    EXPECT_EQ(FilePath(test.base_name), FilePath(test.path).BaseName());
  }
}

// Extension may take in two parts while FinalExtension takes the last: "a/b.tar.gz" gives
// ".tar.gz" and ".gz", so removing them leaves "a/b" and "a/b.tar". Dots in a directory name or at
// the start of a file name do not begin an extension. A closing dot does: "name." has the
// extension ".".
TEST(FilePathTest, Extensions) {
  const struct {
    std::string path, extension, final_extension, without_extension, without_final_extension;
  } cases[] = {
      {"a/b/c.png", ".png", ".png", "a/b/c", "a/b/c"},
      {"a/b.tar.gz", ".tar.gz", ".gz", "a/b", "a/b.tar"},
      {"x.backup.gz", ".gz", ".gz", "x.backup", "x.backup"},  // an inner part over four letters is a name
      {"a/.profile", "", "", "a/.profile", "a/.profile"},
      {"..hidden.txt", ".txt", ".txt", "..hidden", "..hidden"},
      {"a.b/c", "", "", "a.b/c", "a.b/c"},
      {"a.b/", "", "", "a.b/", "a.b/"},
      {"name.", ".", ".", "name", "name"},
      {"..", "", "", "..", ".."},
      {"app.pelk", ".pelk", ".pelk", "app", "app"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE("'" + test.path + "'");
    const FilePath path(test.path);
    EXPECT_EQ(test.extension, path.Extension());
    EXPECT_EQ(test.final_extension, path.FinalExtension());
    EXPECT_EQ(FilePath(test.without_extension), path.RemoveExtension());
    EXPECT_EQ(FilePath(test.without_final_extension), path.RemoveFinalExtension());
  }
}

// The text goes before the whole extension, so a double one stays together: "a/b.tar.gz" with "_1"
// becomes "a/b_1.tar.gz". Without an extension it goes at the end. Paths that name no file ("a/",
// "..", "") give an empty path, which callers can test for.
TEST(FilePathTest, InsertBeforeExtension) {
  const struct {
    std::string path, suffix, expected;
  } cases[] = {
      {"a/b/c.png", "<suffix>", "a/b/c<suffix>.png"},
      {"a/b/c", "@2x", "a/b/c@2x"},
      {"a/b.tar.gz", "_1", "a/b_1.tar.gz"},
      {".profile", "_old", ".profile_old"},
      {"a/b/c.png", "", "a/b/c.png"},
      {"a/", "x", ""},
      {"..", "x", ""},
      {"", "x", ""},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE("'" + test.path + "' + '" + test.suffix + "'");
    EXPECT_EQ(FilePath(test.expected), FilePath(test.path).InsertBeforeExtension(test.suffix));
  }
}

// Either side may bring the dot, or both: "app." with ".pelk" is still "app.pelk". An extension of
// "" or "." adds nothing and drops no name, while a path without a file name gives an empty path.
TEST(FilePathTest, AddExtensionAddsOneDot) {
  const struct {
    std::string path, extension, expected;
  } cases[] = {
      {"app", "pelk", "app.pelk"},   {"app", ".pelk", "app.pelk"},
      {"app.", ".pelk", "app.pelk"}, {"app.", "pelk", "app.pelk"},
      {"a.tar", "gz", "a.tar.gz"},   {"app", "", "app"},
      {"app", ".", "app"},           {"", "pelk", ""},
      {"dir/", "pelk", ""},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE("'" + test.path + "' + '" + test.extension + "'");
    EXPECT_EQ(FilePath(test.expected), FilePath(test.path).AddExtension(test.extension));
  }
}

// The argument needs its dot. For a double extension both the last part and the whole match, and
// an empty argument does not match a path without an extension.
TEST(FilePathTest, MatchesExtensionIsCaseSensitive) {
  EXPECT_TRUE(FilePath("/x/App.pelk").MatchesExtension(".pelk"));
  EXPECT_FALSE(FilePath("/x/App.PELK").MatchesExtension(".pelk"));
  EXPECT_FALSE(FilePath("/x/App.pelk").MatchesExtension("pelk"));
  EXPECT_TRUE(FilePath("a.tar.gz").MatchesExtension(".gz"));
  EXPECT_TRUE(FilePath("a.tar.gz").MatchesExtension(".tar.gz"));
  EXPECT_FALSE(FilePath("a").MatchesExtension(""));
}

// One separator joins the parts however many the path ends with. A leading separator in the
// component is dropped, so "a" with "/b" stays below "a", but an empty path takes the component as
// it is. A path of "." vanishes, while ".." is appended unresolved.
TEST(FilePathTest, Append) {
  const struct {
    std::string path, component, expected;
  } cases[] = {
      {"a", "b", "a/b"}, {"a/", "b", "a/b"}, {"a//", "b/c", "a/b/c"}, {"/", "b", "/b"},    {"", "b", "b"},
      {".", "b", "b"},   {"a", "", "a"},     {"a", "/b", "a/b"},      {"a", "..", "a/.."}, {"", "/abs", "/abs"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE("'" + test.path + "' + '" + test.component + "'");
    EXPECT_EQ(FilePath(test.expected), FilePath(test.path).Append(test.component));
    EXPECT_EQ(FilePath(test.expected), FilePath(test.path).Append(FilePath(test.component)));
  }
  // The explicit length keeps the zero byte in the string. Such a component makes the result
  // empty, not a path cut short at "b".
  EXPECT_TRUE(FilePath("a").Append(std::string("b\0c", 3)).empty());
}

// Parents are compared by whole components, so "/a" is no parent of "/ab", nor of itself. A
// relative path and an absolute one are unrelated.
TEST(FilePathTest, IsParentAndAppendRelativePath) {
  const struct {
    std::string parent, child;
    bool is_parent;
    std::string relative;
  } cases[] = {
      {"/a", "/a/b", true, "b"}, {"/a/", "/a/b/c", true, "b/c"}, {"/", "/a/b", true, "a/b"},
      {"a", "a//b/", true, "b"}, {"/a", "/a", false, ""},        {"/a", "/ab", false, ""},
      {"/a/b", "/a", false, ""}, {"a", "/a/b", false, ""},       {"", "a", false, ""},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE("'" + test.parent + "' of '" + test.child + "'");
    EXPECT_EQ(test.is_parent, FilePath(test.parent).IsParent(FilePath(test.child)));
    // Starts non-empty to show both outcomes: with "/a" and "/a/b" it becomes "/base/b", and on
    // failure it stays "/base".
    FilePath relative("/base");
    EXPECT_EQ(test.is_parent, FilePath(test.parent).AppendRelativePath(FilePath(test.child), &relative));
    EXPECT_EQ(test.is_parent ? FilePath("/base").Append(test.relative) : FilePath("/base"), relative);
  }
}

TEST(FilePathTest, ComponentsAndSeparators) {
  // The root counts as a component of its own, while repeated and trailing separators add none.
  EXPECT_EQ((Components{"/", "a", "b"}), FilePath("/a//b/").GetComponents());
  EXPECT_EQ((Components{"a", ".", "b"}), FilePath("a/./b").GetComponents());
  EXPECT_EQ((Components{"/"}), FilePath("/").GetComponents());
  EXPECT_EQ(Components{}, FilePath("").GetComponents());

  EXPECT_TRUE(FilePath("/a").IsAbsolute());
  EXPECT_FALSE(FilePath("a/b").IsAbsolute());
  EXPECT_TRUE(FilePath("a/").EndsWithSeparator());
  EXPECT_FALSE(FilePath("").EndsWithSeparator());
  EXPECT_EQ(FilePath("a/b"), FilePath("a/b//").StripTrailingSeparators());
  // Stripping stops at the root, which would otherwise turn into an empty path.
  EXPECT_EQ(FilePath("/"), FilePath("//").StripTrailingSeparators());

  EXPECT_TRUE(FilePath("a/../b").ReferencesParent());
  EXPECT_TRUE(FilePath("..").ReferencesParent());
  // A component must be exactly ".." to count; "..b" and "..." are ordinary names.
  EXPECT_FALSE(FilePath("a/..b/...").ReferencesParent());
  EXPECT_EQ(FilePath("a\\b"), FilePath("a\\b").NormalizePathSeparators());
  EXPECT_EQ(FilePath("a\\b"), FilePath("a\\b").BaseName());  // a backslash is an ordinary character
}

TEST(FilePathTest, TextConversions) {
  // The last name lies outside the basic plane: two units in UTF-16 and four bytes in UTF-8, so a
  // unit-by-unit conversion would fail here.
  const FilePath path = FilePath::FromUTF16Unsafe(u"/tmp/p\u00E4th/\U0001F600.txt");
  EXPECT_EQ("/tmp/p\xC3\xA4th/\xF0\x9F\x98\x80.txt", path.value());
  EXPECT_EQ(u"/tmp/p\u00E4th/\U0001F600.txt", path.AsUTF16Unsafe());
  EXPECT_EQ(path, FilePath::FromUTF8Unsafe(path.AsUTF8Unsafe()));
  // Bytes that are not UTF-8 still name the file natively; only the 16-bit view is lossy.
  EXPECT_EQ(u"a\uFFFD", FilePath("a\xFF").AsUTF16Unsafe());
}

TEST(FilePathTest, Ordering) {
  EXPECT_LT(FilePath("/a"), FilePath("/b"));
  EXPECT_NE(FilePath("a"), FilePath("a/"));
  EXPECT_EQ(FilePath("x"), FilePath(std::string("x")));
}

}  // namespace
}  // namespace base
