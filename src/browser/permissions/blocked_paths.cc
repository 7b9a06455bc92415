/*
 * Answers whether a chosen path falls under a set of blocking rules, and separately whether a
 * network path has a host or component that is refused. BlockedPathTable turns the fixed table
 * into rules for the system's current folders; IsBlockedPath resolves links in both the rules and
 * the choice, then lets the deepest rule above the path decide. IsBlockedNetworkPath works on the
 * text alone.
 */
#include "src/browser/permissions/blocked_paths.h"

#include <stdlib.h>

#include <iterator>
#include <optional>
#include <string>

#include "engine/base/files/base_paths.h"
#include "engine/base/files/file_path.h"
#include "engine/base/files/path_service.h"
#include "engine/base/strings/string_util.h"

namespace browser {
namespace {

struct TableRow {
  int key;  // base::BasePathKey; -1 for an absolute path given by `relative`
  const char* relative;
  BlockedPathRule::Type type;
};

constexpr int kNoKey = -1;

// Row order matters only when two rows resolve to the same folder: the first then wins. Otherwise
// the deeper row decides, so .ssh stays blocked inside a home folder that blocks nothing.
constexpr TableRow kTable[] = {
    {base::DIR_HOME, nullptr, BlockedPathRule::kBlockNothing},
    {base::DIR_HOME, ".ssh", BlockedPathRule::kBlockAll},
    {base::DIR_HOME, ".gnupg", BlockedPathRule::kBlockAll},
    {base::DIR_HOME, ".pki", BlockedPathRule::kBlockAll},
    {base::DIR_APP_DATA, nullptr, BlockedPathRule::kBlockFolders},
    {base::DIR_HOME, ".local", BlockedPathRule::kBlockFolders},
    {base::DIR_CACHE, nullptr, BlockedPathRule::kBlockFolders},
    {kNoKey, "/", BlockedPathRule::kBlockNothing},
    {kNoKey, "/etc", BlockedPathRule::kBlockAll},
    {kNoKey, "/proc", BlockedPathRule::kBlockAll},
    {kNoKey, "/sys", BlockedPathRule::kBlockAll},
    {kNoKey, "/dev", BlockedPathRule::kBlockAll},
    {kNoKey, "/boot", BlockedPathRule::kBlockAll},
    {base::DIR_EXE, nullptr, BlockedPathRule::kBlockAll},
    {base::DIR_USER_DESKTOP, nullptr, BlockedPathRule::kBlockNothing},
    {base::DIR_USER_DOCUMENTS, nullptr, BlockedPathRule::kBlockNothing},
    {base::DIR_DEFAULT_DOWNLOADS, nullptr, BlockedPathRule::kBlockNothing},
    {base::DIR_USER_MUSIC, nullptr, BlockedPathRule::kBlockNothing},
    {base::DIR_USER_PICTURES, nullptr, BlockedPathRule::kBlockNothing},
};
static_assert(std::size(kTable) == 19);

// The path with links resolved and ".", ".." and repeated separators gone. What does not exist (a name a
// save picker proposes, a link to nowhere) is resolved as far as it exists, the rest appended as written.
base::FilePath Canonical(const base::FilePath& path) {
  std::string text = path.value();
  // Collects the tail that does not resolve: for /home/a/new/x.txt with only /home/a present it
  // grows from x.txt to new/x.txt, then goes behind the resolved /home/a.
  std::string missing;
  while (!text.empty()) {
    if (char* resolved = realpath(text.c_str(), nullptr)) {
      std::string result(resolved);
      free(resolved);
      if (missing.empty()) return base::FilePath(result);
      return base::FilePath(result == "/" ? result + missing : result + "/" + missing);
    }
    const size_t slash = text.find_last_of('/');
    if (slash == std::string::npos) break;
    const std::string leaf = text.substr(slash + 1);
    // A step up out of what does not exist cannot be resolved against it: keep the text as given.
    if (leaf == "..") return path;
    if (!leaf.empty() && leaf != ".") missing = missing.empty() ? leaf : leaf + "/" + missing;
    text = slash == 0 ? std::string("/") : text.substr(0, slash);
  }
  return path;
}

// Whether `ancestor` lies above `path` (both canonical).
bool IsParent(const base::FilePath& ancestor, const base::FilePath& path) {
  const std::string& a = ancestor.value();
  const std::string& p = path.value();
  if (p.size() <= a.size() || p.compare(0, a.size(), a) != 0) return false;
  // The boundary check keeps /home/al from counting as a parent of /home/alice; the root already
  // ends in its separator.
  return a.back() == '/' || p[a.size()] == '/';
}

}  // namespace

std::vector<BlockedPathRule> BlockedPathTable() {
  std::vector<BlockedPathRule> rules;
  for (const TableRow& row : kTable) {
    base::FilePath path;
    if (row.key == kNoKey) {
      path = base::FilePath(row.relative);
    } else {
      if (!base::PathService::Get(row.key, &path) || path.empty()) continue;
      if (row.relative) path = path.Append(row.relative);
    }
    rules.push_back({path, row.type});
  }
  return rules;
}

bool IsBlockedPath(const base::FilePath& chosen, bool directory, const std::vector<BlockedPathRule>& rules) {
  const base::FilePath path = Canonical(chosen);
  std::optional<BlockedPathRule> nearest;
  for (const BlockedPathRule& given : rules) {
    const BlockedPathRule rule{Canonical(given.path), given.type};
    // A ruled folder, or one above it, is refused whatever the rule's type: the home folder itself
    // is blocked although its rule is kBlockNothing.
    if (path == rule.path || IsParent(path, rule.path)) return true;
    // Keeps the deepest rule: for something in ~/.local/share, the root gives way to home and home
    // to .local, whose kBlockFolders refuses a directory but lets a file through.
    if (IsParent(rule.path, path) && (!nearest || IsParent(nearest->path, rule.path))) nearest = rule;
  }
  if (!nearest) return false;
  switch (nearest->type) {
    case BlockedPathRule::kBlockAll:
      return true;
    case BlockedPathRule::kBlockFolders:
      return directory;
    case BlockedPathRule::kBlockNothing:
      return false;
  }
  return false;
}

bool IsBlockedNetworkPath(std::string_view path) {
  auto separator = [](char c) { return c == '/' || c == '\\'; };
  // Exactly two leading separators, of either kind, are needed; other text is not judged here.
  if (path.size() < 3 || !separator(path[0]) || !separator(path[1]) || separator(path[2])) return false;
  std::vector<std::string_view> components;
  size_t start = 2;
  // Runs one past the end so that the last component is added too; empty ones from doubled
  // separators are skipped.
  for (size_t i = 2; i <= path.size(); ++i) {
    if (i == path.size() || separator(path[i])) {
      if (i > start) components.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  if (components.size() < 2) return false;
  const std::string_view host = components[0];
  if (base::EqualsCaseInsensitiveASCII(host, "localhost") || host == "." || host == "?" || host == "127.0.0.1") {
    return true;
  }
  // Any other character in the host blocks the path, as in "[::1]" or "host@80".
  for (char c : host) {
    const bool letter_or_digit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!letter_or_digit && c != '-' && c != '.') return true;
  }
  // A trailing $ counts in any component after the host, so \\server\C$\x is blocked by C$.
  for (size_t i = 1; i < components.size(); ++i) {
    if (components[i].back() == '$') return true;
  }
  return false;
}

}  // namespace browser
