#pragma once

// The folders a page is never handed whole through a file-system-access picker, and the test of a chosen path
// against them. A rule names a path and what of it is blocked: everything below it (kBlockAll), the folders
// below it but not the files (kBlockFolders), or nothing below it (kBlockNothing: an exception inside a
// blocked area). The path itself, and any folder holding a rule's path, is always blocked; otherwise the
// nearest rule above the path decides. Rule paths and chosen paths are compared canonical (links resolved,
// ".", ".." and repeated separators gone), so that no link or step up walks around a rule.
//
// The table's rows, in order (the keys base::BasePathKey's, "~" the home folder):
//   ~ (kBlockNothing), ~/.ssh, ~/.gnupg, ~/.pki (kBlockAll), the app-data folder ($XDG_CONFIG_HOME, else
//   ~/.config), ~/.local, the cache folder ($XDG_CACHE_HOME, else ~/.cache) (kBlockFolders), / (kBlockNothing),
//   /etc, /proc, /sys, /dev, /boot, the executable's folder (kBlockAll), the desktop, documents, downloads,
//   music and pictures folders (kBlockNothing).
// A row whose key has no path is left out.
//
// IsBlockedPath touches the file system: call it on the thread pool.

#include <string_view>
#include <vector>

#include "engine/base/files/file_path.h"

namespace browser {

struct BlockedPathRule {
  enum Type : int32_t { kBlockAll = 0, kBlockFolders = 1, kBlockNothing = 2 };
  base::FilePath path;
  Type type = kBlockAll;
};

// The table's rules on this machine, the row order kept.
std::vector<BlockedPathRule> BlockedPathTable();

// Whether `path` (a folder when `directory`) is blocked by `rules`. `path` and the rules' paths are compared
// canonical.
bool IsBlockedPath(const base::FilePath& path, bool directory, const std::vector<BlockedPathRule>& rules);

// The rule for network paths ("//host/share/..."), for systems that have them: blocked when the host is the
// local machine's ("localhost", ".", "?", "127.0.0.1") or holds anything but letters, digits, '-' and '.', or
// when a component after the host ends with '$' (an administrative share). Paths are compared as texts here.
bool IsBlockedNetworkPath(std::string_view path);

}  // namespace browser
