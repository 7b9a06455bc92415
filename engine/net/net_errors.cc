/*
 * Turns a network error code into the text that logs and messages show: the enumerator's own name
 * behind "net::", or the bare number when the code has no name. It is a pure lookup over the codes
 * of net_errors.h, with no state and no failure path, so it can be called from anywhere with any
 * int.
 */
#include "engine/net/net_errors.h"

namespace net {

std::string ErrorToString(int error) {
  // The switch is over a plain int, so a compiler that checks switches for missing enumerators has
  // nothing to check here. A code added to the enum needs its case added by hand; until then it
  // prints as a number.
  switch (error) {
    case OK:
      return "net::OK";
    case ERR_IO_PENDING:
      return "net::ERR_IO_PENDING";
    case ERR_FAILED:
      return "net::ERR_FAILED";
    case ERR_ABORTED:
      return "net::ERR_ABORTED";
    case ERR_FILE_NOT_FOUND:
      return "net::ERR_FILE_NOT_FOUND";
    case ERR_TIMED_OUT:
      return "net::ERR_TIMED_OUT";
    case ERR_ACCESS_DENIED:
      return "net::ERR_ACCESS_DENIED";
    case ERR_NOT_IMPLEMENTED:
      return "net::ERR_NOT_IMPLEMENTED";
    case ERR_INSUFFICIENT_RESOURCES:
      return "net::ERR_INSUFFICIENT_RESOURCES";
    case ERR_BLOCKED_BY_CLIENT:
      return "net::ERR_BLOCKED_BY_CLIENT";
    case ERR_UPLOAD_STREAM_REWIND_NOT_SUPPORTED:
      return "net::ERR_UPLOAD_STREAM_REWIND_NOT_SUPPORTED";
    case ERR_CONNECTION_RESET:
      return "net::ERR_CONNECTION_RESET";
    case ERR_CONNECTION_REFUSED:
      return "net::ERR_CONNECTION_REFUSED";
    case ERR_NAME_NOT_RESOLVED:
      return "net::ERR_NAME_NOT_RESOLVED";
    case ERR_INTERNET_DISCONNECTED:
      return "net::ERR_INTERNET_DISCONNECTED";
    case ERR_SSL_PROTOCOL_ERROR:
      return "net::ERR_SSL_PROTOCOL_ERROR";
    case ERR_TUNNEL_CONNECTION_FAILED:
      return "net::ERR_TUNNEL_CONNECTION_FAILED";
    case ERR_PROXY_CONNECTION_FAILED:
      return "net::ERR_PROXY_CONNECTION_FAILED";
    case ERR_MANDATORY_PROXY_CONFIGURATION_FAILED:
      return "net::ERR_MANDATORY_PROXY_CONFIGURATION_FAILED";
    case ERR_WS_UPGRADE:
      return "net::ERR_WS_UPGRADE";
    case ERR_CERT_COMMON_NAME_INVALID:
      return "net::ERR_CERT_COMMON_NAME_INVALID";
    case ERR_CERT_DATE_INVALID:
      return "net::ERR_CERT_DATE_INVALID";
    case ERR_CERT_AUTHORITY_INVALID:
      return "net::ERR_CERT_AUTHORITY_INVALID";
    case ERR_CERT_REVOKED:
      return "net::ERR_CERT_REVOKED";
    case ERR_CERT_INVALID:
      return "net::ERR_CERT_INVALID";
    case ERR_INVALID_URL:
      return "net::ERR_INVALID_URL";
    case ERR_UNKNOWN_URL_SCHEME:
      return "net::ERR_UNKNOWN_URL_SCHEME";
    case ERR_INVALID_REDIRECT:
      return "net::ERR_INVALID_REDIRECT";
    case ERR_TOO_MANY_REDIRECTS:
      return "net::ERR_TOO_MANY_REDIRECTS";
    case ERR_UNSAFE_REDIRECT:
      return "net::ERR_UNSAFE_REDIRECT";
    case ERR_EMPTY_RESPONSE:
      return "net::ERR_EMPTY_RESPONSE";
    case ERR_REQUESTED_RANGE_NOT_SATISFIABLE:
      return "net::ERR_REQUESTED_RANGE_NOT_SATISFIABLE";
    case ERR_CONTENT_LENGTH_MISMATCH:
      return "net::ERR_CONTENT_LENGTH_MISMATCH";
    case ERR_INVALID_HTTP_RESPONSE:
      return "net::ERR_INVALID_HTTP_RESPONSE";
  }
  // Reached by any value without a case, positive ones included. The sign is kept: -999 gives
  // "net::-999" and 5 gives "net::5".
  return "net::" + std::to_string(error);
}

}  // namespace net
