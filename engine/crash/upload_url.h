#pragma once

// Where crash reports may be sent. Reports hold the process's memory and annotations, so they leave the machine
// only encrypted: an https URL, or http to this machine itself (a loopback address: 127.0.0.0/8, ::1, or
// `localhost`), as a local collector or a test server would use.

#include <string_view>

namespace crash {

bool IsUploadUrlAllowed(std::string_view url);

}  // namespace crash
