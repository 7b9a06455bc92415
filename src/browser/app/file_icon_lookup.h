#pragma once

// The icon the desktop shows for a file, found the freedesktop way: the file's MIME type from the shared MIME
// database's globs (`mime/globs2`), the icon names that type goes by (its `mime/icons` entry, the type with
// "/" turned into "-", its `mime/generic-icons` entry, then "<media>-x-generic"), and the first of those names
// that the Adwaita or hicolor theme has as a PNG of the asked size. The data folders are those of
// $XDG_DATA_DIRS (default /usr/local/share:/usr/share).
//
// Blocking (it reads files): the thread pool's work.

#include <string>
#include <string_view>
#include <vector>

#include "engine/base/files/file_path.h"

namespace browser {

// The type of the file by its name; "inode/directory" for a folder, "application/octet-stream" when no glob
// matches.
std::string MimeTypeForFile(const base::FilePath& path);
// The icon names of `mime_type`, most specific first.
std::vector<std::string> IconNamesForMimeType(std::string_view mime_type);
// The PNG file of the first of `names` found in a theme at `pixels` x `pixels`; empty when none.
base::FilePath FindThemeIcon(const std::vector<std::string>& names, int pixels);

}  // namespace browser
