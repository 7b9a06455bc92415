/*
 * Maps a path to a MIME type, the type to a ranked list of icon names, and those names to a PNG
 * file in an icon theme. The three public functions are meant to be chained, each taking the
 * result of the one before. They share no state and cache nothing: each call reads the
 * environment, the database files or the theme folders afresh as it needs them. Folder order
 * matters throughout, as earlier data folders win ties.
 */
#include "src/browser/app/file_icon_lookup.h"

#include <fnmatch.h>

#include <algorithm>
#include <cstdlib>

#include "engine/base/files/file_util.h"
#include "engine/base/strings/string_split.h"
#include "engine/base/strings/string_util.h"

namespace browser {

namespace {

constexpr char kDirectoryType[] = "inode/directory";
constexpr char kUnknownType[] = "application/octet-stream";
// Tried in this order for each name.
constexpr const char* kThemes[] = {"Adwaita", "hicolor"};
constexpr const char* kIconContexts[] = {"mimetypes", "places"};
// The database's files are small; this only bounds a broken one.
constexpr size_t kMaxDatabaseFile = 8 << 20;

std::vector<base::FilePath> DataDirectories() {
  const char* configured = std::getenv("XDG_DATA_DIRS");
  // An empty variable counts as unset. One holding only colons gives no folders at all, so file
  // types then fall back to the unknown type and no icon is found.
  std::string list = configured && *configured ? configured : "/usr/local/share:/usr/share";
  std::vector<base::FilePath> directories;
  for (const std::string& entry : base::SplitString(list, ":", base::TRIM_WHITESPACE, base::SPLIT_WANT_NONEMPTY))
    directories.emplace_back(entry);
  return directories;
}

// Every line of the database file `name` in every data folder, the earlier folders' first.
std::vector<std::string> DatabaseLines(std::string_view name) {
  std::vector<std::string> lines;
  for (const base::FilePath& directory : DataDirectories()) {
    std::string contents;
    if (!base::ReadFileToStringWithMaxSize(directory.Append("mime").Append(name), &contents, kMaxDatabaseFile))
      continue;
    for (const std::string& line :
         base::SplitString(contents, "\n", base::TRIM_WHITESPACE, base::SPLIT_WANT_NONEMPTY)) {
      // Empty lines were dropped by the split, so line[0] exists.
      if (line[0] != '#') lines.emplace_back(line);
    }
  }
  return lines;
}

// The value of `mime_type` in a "type:value" file.
std::string LookUpTypeEntry(std::string_view file, std::string_view mime_type) {
  for (const std::string& line : DatabaseLines(file)) {
    size_t colon = line.find(':');
    // The type must match in full, case included, and the first match wins. The line
    // text/x-python:text-x-script gives text-x-script.
    if (colon != std::string::npos && std::string_view(line).substr(0, colon) == mime_type)
      return line.substr(colon + 1);
  }
  return std::string();
}

}  // namespace

std::string MimeTypeForFile(const base::FilePath& path) {
  if (base::DirectoryExists(path)) return kDirectoryType;
  const std::string name = path.BaseName().value();
  // Patterns ignore case unless their line carries the cs flag, so both forms of the name are
  // kept: PHOTO.PNG matches *.png through the lower-case one.
  const std::string lower_name = base::ToLowerASCII(name);
  // globs2 lines: weight:type:pattern[:flags]. The heaviest match wins, then the longest pattern.
  int best_weight = -1;
  size_t best_length = 0;
  std::string best_type;
  for (const std::string& line : DatabaseLines("globs2")) {
    std::vector<std::string> fields = base::SplitString(line, ":", base::KEEP_WHITESPACE, base::SPLIT_WANT_ALL);
    if (fields.size() < 3) continue;
    int weight = std::atoi(std::string(fields[0]).c_str());
    const bool case_sensitive = fields.size() > 3 && fields[3].find("cs") != std::string::npos;
    std::string pattern(fields[2]);
    if (!case_sensitive) pattern = base::ToLowerASCII(pattern);
    const std::string& subject = case_sensitive ? name : lower_name;
    if (fnmatch(pattern.c_str(), subject.c_str(), 0) != 0) continue;
    // For a.tar.gz, *.gz (4 characters) and *.tar.gz (8) both match; at equal weight the longer
    // one wins. On a full tie the earlier line stays, and with it the earlier folder. Starting
    // from -1 lets a weight of 0 still count.
    if (weight > best_weight || (weight == best_weight && pattern.size() > best_length)) {
      best_weight = weight;
      best_length = pattern.size();
      best_type = std::string(fields[1]);
    }
  }
  return best_type.empty() ? kUnknownType : best_type;
}

std::vector<std::string> IconNamesForMimeType(std::string_view mime_type) {
  std::vector<std::string> names;
  auto add = [&names](std::string name) {
    // Keeps the first, more specific place of a name that comes up twice, as application-x-generic
    // does for types under application/.
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
  };
  add(LookUpTypeEntry("icons", mime_type));
  std::string dashed(mime_type);
  std::replace(dashed.begin(), dashed.end(), '/', '-');
  add(dashed);
  // Themes commonly call the folder icon this, not inode-directory.
  if (mime_type == kDirectoryType) add("folder");
  add(LookUpTypeEntry("generic-icons", mime_type));
  add(std::string(mime_type.substr(0, mime_type.find('/'))) + "-x-generic");
  // What every theme has for a file it knows nothing of.
  add("application-x-generic");
  return names;
}

// Names form the outermost loop, so a specific name found in hicolor beats a generic one in
// Adwaita. Only the exact size is tried: at 32 pixels a first candidate could be
// /usr/share/icons/Adwaita/32x32/mimetypes/text-x-python.png, and no other size is scaled to fit.
base::FilePath FindThemeIcon(const std::vector<std::string>& names, int pixels) {
  const std::string size_folder = std::to_string(pixels) + "x" + std::to_string(pixels);
  const std::vector<base::FilePath> directories = DataDirectories();
  for (const std::string& name : names) {
    for (const char* theme : kThemes) {
      for (const base::FilePath& directory : directories) {
        for (const char* context : kIconContexts) {
          base::FilePath candidate =
              directory.Append("icons").Append(theme).Append(size_folder).Append(context).Append(name + ".png");
          if (base::PathExists(candidate)) return candidate;
        }
      }
    }
  }
  return base::FilePath();
}

}  // namespace browser
