#pragma once

// "file" URLs and the paths they name.
//
//   net::FilePathToFileUrl(base::FilePath("/opt/app #1/a.js")).spec() == "file:///opt/app%20%231/a.js"
//   net::FileUrlToFilePath(net::Url("file:///opt/app%20%231/a.js"), &path)  -> "/opt/app #1/a.js"

#include "engine/base/files/file_path.h"
#include "engine/net/url.h"

namespace net {

// The path of a valid "file" URL whose host is empty or "localhost", with percent escapes decoded. False for
// any other URL, an empty path, or a path that decodes to a NUL byte (which would cut the path short).
bool FileUrlToFilePath(const Url& url, base::FilePath* path);

// The "file" URL of an absolute path, with the bytes that would change the URL's meaning escaped; an invalid URL
// for a relative path.
Url FilePathToFileUrl(const base::FilePath& path);

}  // namespace net
