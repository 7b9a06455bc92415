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
  ERR_TIMED_OUT = -7,
  ERR_ACCESS_DENIED = -10,
  ERR_NOT_IMPLEMENTED = -11,
  ERR_INSUFFICIENT_RESOURCES = -12,
  ERR_BLOCKED_BY_CLIENT = -20,  // a web-request listener refused the request
  ERR_UPLOAD_STREAM_REWIND_NOT_SUPPORTED = -25,
  ERR_CONNECTION_RESET = -101,
  ERR_CONNECTION_REFUSED = -102,
  ERR_NAME_NOT_RESOLVED = -105,
  ERR_INTERNET_DISCONNECTED = -106,
  ERR_SSL_PROTOCOL_ERROR = -107,
  ERR_TUNNEL_CONNECTION_FAILED = -111,
  ERR_PROXY_CONNECTION_FAILED = -130,
  ERR_MANDATORY_PROXY_CONFIGURATION_FAILED = -131,
  ERR_WS_UPGRADE = -173,  // a WebSocket handshake's end: the connection now belongs to the page
  // Certificate errors: the server's certificate names another host, is outside its validity, leads to no
  // trusted root, was revoked, or is not valid at all.
  ERR_CERT_COMMON_NAME_INVALID = -200,
  ERR_CERT_DATE_INVALID = -201,
  ERR_CERT_AUTHORITY_INVALID = -202,
  ERR_CERT_REVOKED = -206,
  ERR_CERT_INVALID = -207,
  ERR_INVALID_URL = -300,
  ERR_UNKNOWN_URL_SCHEME = -302,
  ERR_INVALID_REDIRECT = -303,
  ERR_TOO_MANY_REDIRECTS = -310,
  ERR_UNSAFE_REDIRECT = -311,
  ERR_EMPTY_RESPONSE = -324,
  ERR_REQUESTED_RANGE_NOT_SATISFIABLE = -328,
  ERR_CONTENT_LENGTH_MISMATCH = -354,
  ERR_INVALID_HTTP_RESPONSE = -370,
};

// "net::OK", "net::ERR_FILE_NOT_FOUND"; "net::<code>" for a code without a name here.
std::string ErrorToString(int error);

}  // namespace net
