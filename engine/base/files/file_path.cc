/*
 * Takes paths apart and builds new ones purely as text: nothing here asks the file system, so a
 * path need not exist, and ".." and links are not resolved. The extension methods share
 * ExtensionStart(), which finds the dot where the extension begins, and the methods that split or
 * join rely on StripTrailingSeparators(). Methods that cannot give a sensible path return an empty
 * one, so callers should check for that.
 */
#include "engine/base/files/file_path.h"

#include <algorithm>

#include "engine/base/strings/string_util.h"
#include "engine/base/strings/utf_string_conversions.h"

namespace base {
namespace {

// Suffixes of compressed files whose inner extension belongs to the file's type (".tar.gz").
constexpr std::string_view kCompressionExtensions[] = {"gz", "z", "bz2", "xz", "zst"};
// The longest inner extension, without its dot, that is joined to a compression suffix.
constexpr size_t kMaxInnerExtensionLength = 4;

// Expects the extension without its dot; "GZ" matches as well as "gz".
bool IsCompressionExtension(std::string_view extension) {
  return std::any_of(std::begin(kCompressionExtensions), std::end(kCompressionExtensions),
                     [&](std::string_view known) { return EqualsCaseInsensitiveASCII(extension, known); });
}

// For "a/b" this is 2, for "b" it is 0. With a trailing separator it equals the path's size, so
// the last component is empty.
size_t LastComponentStart(const std::string& path) {
  const size_t separator = path.find_last_of(FilePath::kSeparator);
  return separator == std::string::npos ? 0 : separator + 1;
}

// True when the last component can carry an extension or a suffix: not empty (no trailing separator), not
// "." and not "..".
bool HasNamedLastComponent(const std::string& path) {
  const std::string_view name = std::string_view(path).substr(LastComponentStart(path));
  return !name.empty() && name != FilePath::kCurrentDirectory && name != FilePath::kParentDirectory;
}

}  // namespace

FilePath FilePath::FromUTF16Unsafe(std::u16string_view utf16) { return FilePath(UTF16ToUTF8(utf16)); }

std::u16string FilePath::AsUTF16Unsafe() const { return UTF8ToUTF16(path_); }

// Runs of separators and trailing ones vanish, while a leading one becomes a component of its own:
// "/a//b/" gives "/", "a" and "b". This keeps "/a" and "a" apart in comparisons.
std::vector<FilePath::StringType> FilePath::GetComponents() const {
  std::vector<StringType> components;
  if (IsAbsolute()) components.emplace_back(1, kSeparator);
  size_t start = 0;
  while (start < path_.size()) {
    size_t end = path_.find(kSeparator, start);
    if (end == StringType::npos) end = path_.size();
    if (end > start) components.push_back(path_.substr(start, end - start));
    start = end + 1;
  }
  return components;
}

bool FilePath::IsParent(const FilePath& child) const { return AppendRelativePath(child, nullptr); }

bool FilePath::AppendRelativePath(const FilePath& child, FilePath* path) const {
  // An empty path has no components and would otherwise count as the parent of every non-empty
  // path.
  if (empty()) return false;
  const std::vector<StringType> parent_components = GetComponents();
  const std::vector<StringType> child_components = child.GetComponents();
  // Whole components are compared, so "/a/b" is no parent of "/a/bc". A path is not its own parent
  // either, as the child must have more components.
  if (parent_components.size() >= child_components.size() ||
      !std::equal(parent_components.begin(), parent_components.end(), child_components.begin())) {
    return false;
  }
  if (path) {
    // The rest is added to what *path already holds: for parent "/a", child "/a/b/c" and *path
    // "x", the result is "x/b/c". On failure *path is untouched.
    for (size_t i = parent_components.size(); i < child_components.size(); ++i) {
      *path = path->Append(child_components[i]);
    }
  }
  return true;
}

FilePath FilePath::DirName() const {
  const FilePath stripped = StripTrailingSeparators();
  const size_t separator = stripped.path_.find_last_of(kSeparator);
  if (separator == StringType::npos) return FilePath(kCurrentDirectory);
  // Cutting at position 0 would leave an empty path, so "/a" gets the root here. The strip on the
  // next line handles doubled separators: "/a//b" is cut to "/a/" and then becomes "/a".
  if (separator == 0) return FilePath(std::string_view(&kSeparator, 1));
  return FilePath(stripped.path_.substr(0, separator)).StripTrailingSeparators();
}

FilePath FilePath::BaseName() const {
  const FilePath stripped = StripTrailingSeparators();
  // The root is its own base name; the line below would make it empty.
  if (stripped.path_.size() == 1 && IsSeparator(stripped.path_[0])) return stripped;
  return FilePath(stripped.path_.substr(LastComponentStart(stripped.path_)));
}

// Returns an index into the whole path, or npos without an extension. Leading dots belong to the
// name, so ".bashrc" has none. In "a.tar.gz" the last dot is at 5 and the inner one at 1; "tar"
// has 3 characters, so the result is 1 and the extension ".tar.gz". In "notes.final.gz" the inner
// part has 5, above the limit, which leaves ".gz".
size_t FilePath::ExtensionStart(bool final_only) const {
  if (!HasNamedLastComponent(path_)) return StringType::npos;
  const size_t name_start = LastComponentStart(path_);
  const std::string_view name = std::string_view(path_).substr(name_start);
  const size_t first_non_dot = name.find_first_not_of(kExtensionSeparator);
  size_t dot = name.rfind(kExtensionSeparator);
  if (first_non_dot == std::string_view::npos || dot == std::string_view::npos || dot < first_non_dot) {
    return StringType::npos;
  }
  if (!final_only && dot > 0 && IsCompressionExtension(name.substr(dot + 1))) {
    const size_t inner_dot = name.rfind(kExtensionSeparator, dot - 1);
    if (inner_dot != std::string_view::npos && inner_dot >= first_non_dot && dot - inner_dot > 1 &&
        dot - inner_dot - 1 <= kMaxInnerExtensionLength) {
      dot = inner_dot;
    }
  }
  return name_start + dot;
}

// The result includes its dot.
FilePath::StringType FilePath::Extension() const {
  const size_t start = ExtensionStart(false);
  return start == StringType::npos ? StringType() : path_.substr(start);
}

FilePath::StringType FilePath::FinalExtension() const {
  const size_t start = ExtensionStart(true);
  return start == StringType::npos ? StringType() : path_.substr(start);
}

FilePath FilePath::RemoveExtension() const {
  const size_t start = ExtensionStart(false);
  return start == StringType::npos ? *this : FilePath(path_.substr(0, start));
}

FilePath FilePath::RemoveFinalExtension() const {
  const size_t start = ExtensionStart(true);
  return start == StringType::npos ? *this : FilePath(path_.substr(0, start));
}

// The suffix goes before a double extension as a whole: "a.tar.gz" with "-1" gives "a-1.tar.gz".
// Without an extension it goes at the end.
FilePath FilePath::InsertBeforeExtension(std::string_view suffix) const {
  if (suffix.empty()) return *this;
  if (!HasNamedLastComponent(path_)) return FilePath();
  const size_t start = ExtensionStart(false);
  StringType result = path_;
  result.insert(start == StringType::npos ? result.size() : start, suffix);
  return FilePath(result);
}

FilePath FilePath::AddExtension(std::string_view extension) const {
  if (extension.empty() || extension == std::string_view(&kExtensionSeparator, 1)) return *this;
  if (!HasNamedLastComponent(path_)) return FilePath();
  StringType result = path_;
  // Name and extension are joined by one dot, whichever side brings it: "a" with "txt" and "a."
  // with ".txt" both give "a.txt".
  const bool path_ends_with_dot = result.back() == kExtensionSeparator;
  if (extension.front() == kExtensionSeparator) {
    if (path_ends_with_dot) extension.remove_prefix(1);
  } else if (!path_ends_with_dot) {
    result.push_back(kExtensionSeparator);
  }
  result.append(extension);
  return FilePath(result);
}

// The extension must include its dot, and case counts. "a.tar.gz" matches both ".tar.gz" and
// ".gz".
bool FilePath::MatchesExtension(std::string_view extension) const {
  return !extension.empty() && (Extension() == extension || FinalExtension() == extension);
}

FilePath FilePath::Append(std::string_view component) const {
  // File::Initialize() passes the path as a C string, which would end at an embedded NUL and name
  // another file.
  if (component.find('\0') != std::string_view::npos) return FilePath();
  // Here the component is taken as it stands, so an absolute one stays absolute. Further down its
  // leading separators are dropped: "/a" with "/b" gives "/a/b".
  if (path_.empty() || path_ == kCurrentDirectory) return FilePath(component);
  while (!component.empty() && IsSeparator(component.front())) component.remove_prefix(1);
  if (component.empty()) return *this;
  StringType result = StripTrailingSeparators().path_;
  // After stripping, a separator is left at the end just for the root; the test keeps "/" with "a"
  // from becoming "//a".
  if (!IsSeparator(result.back())) result.push_back(kSeparator);
  result.append(component);
  return FilePath(result);
}

// Stops at one character so that "/" and "///" both give the root instead of an empty path.
FilePath FilePath::StripTrailingSeparators() const {
  size_t end = path_.size();
  while (end > 1 && IsSeparator(path_[end - 1])) --end;
  return FilePath(path_.substr(0, end));
}

// Looks for ".." as a whole component: "a/../b" has one, "a..b" does not.
bool FilePath::ReferencesParent() const {
  const std::vector<StringType> components = GetComponents();
  return std::find(components.begin(), components.end(), kParentDirectory) != components.end();
}

std::ostream& operator<<(std::ostream& out, const FilePath& path) { return out << path.value(); }

}  // namespace base
