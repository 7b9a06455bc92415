#pragma once

// The name a download is saved under, from what its response and its requester say, made safe to be one file
// name in a folder the user chose: the server never names another folder.
//
//   net::GenerateFileName(url, "attachment; filename*=UTF-8''r%C3%A9sum%C3%A9.pdf", "", "", "", "download")
//       -> "résumé.pdf"
//
// The name comes from the first of: the Content-Disposition's filename* (RFC 5987: UTF-8 or ISO-8859-1,
// percent-encoded), its filename, the suggested name, the URL's last path segment (percent-decoded; kept only
// when that gives UTF-8), `default_name`. Without an extension the MIME type's adds one. Then: the last
// component only ('/' and '\' both separate), NUL and control characters as '_', no leading or trailing dots
// and spaces, at most 255 bytes with the extension kept; an empty result is "download".

#include <string>
#include <string_view>

#include "engine/base/files/file_path.h"
#include "engine/net/url.h"

namespace net {

// `referrer_charset` is accepted for the callers' sake; names are read as UTF-8 (or as the header says).
base::FilePath GenerateFileName(const Url& url, std::string_view content_disposition, std::string_view referrer_charset,
                                std::string_view suggested_name, std::string_view mime_type,
                                std::string_view default_name);

// The file-name parameter of a Content-Disposition value as UTF-8 (filename* over filename); empty when none
// can be read.
std::string FileNameFromContentDisposition(std::string_view content_disposition);

// One file name out of `name`: see the top of the file. Empty stays empty.
std::string SanitizeFileName(std::string_view name);

}  // namespace net
