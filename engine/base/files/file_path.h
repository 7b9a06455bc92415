#pragma once

// A file system path held as the platform's native text: bytes on Linux, normally UTF-8. All operations are
// lexical; none touches the file system. '/' is the only separator.
//
//   FilePath("a/b/c.png").DirName()                      == FilePath("a/b")
//   FilePath("a/b/c.png").InsertBeforeExtension("@2x")   == FilePath("a/b/c@2x.png")
//   FilePath("/").DirName()                              == FilePath("/")

#include <compare>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace base {

class FilePath {
 public:
  using StringType = std::string;
  using CharType = char;

  static constexpr CharType kSeparator = '/';
  static constexpr CharType kExtensionSeparator = '.';
  static constexpr std::string_view kCurrentDirectory = ".";
  static constexpr std::string_view kParentDirectory = "..";

  FilePath() = default;
  explicit FilePath(std::string_view path) : path_(path) {}
  FilePath(const FilePath&) = default;
  FilePath(FilePath&&) noexcept = default;
  FilePath& operator=(const FilePath&) = default;
  FilePath& operator=(FilePath&&) noexcept = default;

  static bool IsSeparator(CharType c) { return c == kSeparator; }

  // Paths of text that may not be UTF-8 on other systems; on Linux the bytes are the path, and UTF-16 is
  // converted through UTF-8 (unpaired surrogates and invalid bytes become U+FFFD).
  static FilePath FromUTF8Unsafe(std::string_view utf8) { return FilePath(utf8); }
  static FilePath FromUTF16Unsafe(std::u16string_view utf16);
  std::string AsUTF8Unsafe() const { return path_; }
  std::u16string AsUTF16Unsafe() const;

  const StringType& value() const { return path_; }
  bool empty() const { return path_.empty(); }
  void clear() { path_.clear(); }

  // The root "/" (when absolute) followed by each named component; repeated and trailing separators make no
  // empty components. "/a//b/" -> {"/", "a", "b"}.
  std::vector<StringType> GetComponents() const;

  // True when this path's components are a strict prefix of `child`'s: "/a" is the parent of "/a/b" but not
  // of "/a" or "/ab".
  bool IsParent(const FilePath& child) const;
  // When IsParent(child), appends the rest of `child` to `*path` (when given) and returns true.
  bool AppendRelativePath(const FilePath& child, FilePath* path) const;

  // The path without its last component; "." when there is no directory part; "/" stays "/".
  FilePath DirName() const;
  // The last component; "/" for the root.
  FilePath BaseName() const;

  // ".png" for "c.png". Extension() also takes a short inner extension before a compression suffix
  // (".tar.gz", ".tar.xz"); FinalExtension() only ever takes the last one. Leading dots of a name do not
  // start an extension (".profile" has none), nor do "." and "..".
  StringType Extension() const;
  StringType FinalExtension() const;
  FilePath RemoveExtension() const;
  FilePath RemoveFinalExtension() const;
  // "a/b/c.png" + "@2x" -> "a/b/c@2x.png"; without an extension the suffix is appended. Empty for a path
  // whose last component is empty, "." or "..".
  FilePath InsertBeforeExtension(std::string_view suffix) const;
  // Adds `extension`, with a leading '.' when it has none. Empty for the same paths as above.
  FilePath AddExtension(std::string_view extension) const;
  // Compares with Extension(), case-sensitively as Linux file names are; `extension` includes its dot.
  bool MatchesExtension(std::string_view extension) const;

  // Joins with one separator. An empty component changes nothing; "" and "." are replaced by the component;
  // separators at the join collapse, so "a" + "/b" is "a/b". A component holding a NUL byte cannot name a
  // file and gives an empty path.
  FilePath Append(std::string_view component) const;
  FilePath Append(const FilePath& component) const { return Append(component.value()); }

  bool IsAbsolute() const { return !path_.empty() && IsSeparator(path_[0]); }
  bool EndsWithSeparator() const { return !path_.empty() && IsSeparator(path_.back()); }
  // "a/b//" -> "a/b"; a path made only of separators becomes "/".
  FilePath StripTrailingSeparators() const;
  // True when any component is "..".
  bool ReferencesParent() const;
  // Linux has one separator, so this is the path itself.
  FilePath NormalizePathSeparators() const { return *this; }

  friend bool operator==(const FilePath&, const FilePath&) = default;
  friend std::strong_ordering operator<=>(const FilePath& a, const FilePath& b) { return a.path_ <=> b.path_; }

 private:
  // The index where the extension of the last component starts, or npos.
  size_t ExtensionStart(bool final_only) const;

  StringType path_;
};

std::ostream& operator<<(std::ostream& out, const FilePath& path);

}  // namespace base
