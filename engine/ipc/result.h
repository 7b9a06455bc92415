#pragma once

// What an operation on a pipe or a data source reports.

namespace ipc {

enum class Result {
  kOk,
  // Nothing can be done now (a full or an empty data pipe); wait for the pipe's callback.
  kShouldWait,
  // The other end is closed.
  kFailedPrecondition,
  kInvalidArgument,
  // Reading kinds of failure, so that readers can tell them apart.
  kAborted,
  kResourceExhausted,
  kNotFound,
  kPermissionDenied,
  // The data ended before the bytes a reader was promised.
  kOutOfRange,
  kUnknown,
};

}  // namespace ipc
