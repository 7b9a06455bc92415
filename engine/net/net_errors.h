#pragma once

// Network error codes, as loaders report them in their completion status. 0 is success; failures are negative.

#include <string>

namespace net {

enum Error : int {
  OK = 0,
  ERR_IO_PENDING = -1,  // an operation that will finish later; never a result
  ERR_FAILED = -2,
  ERR_ABORTED = -3,
  ERR_FILE_NOT_FOUND = -6,
  ERR_ACCESS_DENIED = -10,
  ERR_INSUFFICIENT_RESOURCES = -12,
  ERR_NAME_NOT_RESOLVED = -105,
  // Certificate errors: the server's certificate names another host, is outside its validity, leads to no
  // trusted root, was revoked, or is not valid at all.
  ERR_CERT_COMMON_NAME_INVALID = -200,
  ERR_CERT_DATE_INVALID = -201,
  ERR_CERT_AUTHORITY_INVALID = -202,
  ERR_CERT_REVOKED = -206,
  ERR_CERT_INVALID = -207,
  ERR_INVALID_URL = -300,
  ERR_UNKNOWN_URL_SCHEME = -302,
  ERR_REQUESTED_RANGE_NOT_SATISFIABLE = -328,
};

// "net::OK", "net::ERR_FILE_NOT_FOUND"; "net::<code>" for a code without a name here.
std::string ErrorToString(int error);

}  // namespace net
