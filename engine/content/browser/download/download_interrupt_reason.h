#pragma once

// Why a download stopped short of completing. The numbers are the ones scripts see.

#include <string_view>

namespace content {

enum class DownloadInterruptReason : int {
  kNone = 0,
  // The file could not be written or moved into place.
  kFileFailed = 1,
  kFileAccessDenied = 2,
  kFileNoSpace = 3,
  // The connection failed, timed out or was dropped, or the server could not be reached.
  kNetworkFailed = 20,
  kNetworkTimeout = 21,
  kNetworkDisconnected = 22,
  kNetworkServerDown = 23,
  // The server answered with an error, or with fewer bytes than it announced.
  kServerFailed = 30,
  kServerBadContent = 33,
  kServerUnauthorized = 34,
  kServerForbidden = 36,
  kServerContentLengthMismatch = 38,
  kUserCanceled = 40,
  kUserShutdown = 41,
};

// A download stopped by the network or the server can go on where it stopped; one whose file failed cannot.
constexpr bool IsResumableInterruptReason(DownloadInterruptReason reason) {
  const int value = static_cast<int>(reason);
  return (value >= 20 && value < 40) || reason == DownloadInterruptReason::kUserShutdown;
}

// The reason a failed load of the given net error gives.
DownloadInterruptReason InterruptReasonForNetError(int net_error);
// The reason an HTTP status of 400 or more gives.
DownloadInterruptReason InterruptReasonForHttpStatus(int status);

}  // namespace content
