#pragma once

// MIME types from file name extensions, and from the first bytes of a body when the name tells nothing.

#include <string>
#include <string_view>

#include "engine/base/files/file_path.h"

namespace net {

// The type for `extension` (without the dot, any case): "html" -> "text/html". False for an unknown extension.
bool GetMimeTypeFromExtension(std::string_view extension, std::string* mime_type);
// The same for the final extension of `path`.
bool GetMimeTypeFromFile(const base::FilePath& path, std::string* mime_type);
// The first extension (without the dot) whose type is `mime_type` (any case): "image/jpeg" -> "jpeg". False for
// a type no extension has.
bool GetPreferredExtensionForMimeType(std::string_view mime_type, std::string* extension);

// A type for a body that starts with `content`: a known file signature, an HTML or XML opening, else
// "text/plain" for bytes that look like text and "application/octet-stream" for binary ones.
std::string SniffMimeType(std::string_view content);

}  // namespace net
