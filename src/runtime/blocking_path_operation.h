#pragma once

// Runs a path operation that may block (the desktop's trash, say) on the worker pool and answers on the
// calling sequence, so that a script thread never waits for it.
//
//   runtime::RunPathOperationAsync(path, &platform::MoveToTrash,
//                                  base::BindOnce(&Settle, std::move(promise)));  // (true, "") or (false, why)
//
// Only a copy of the path crosses to the worker; the callback never runs there. On the plain script-runtime
// road the pending answer keeps the event loop running, so a script that waits for nothing else still gets it.

#include <string>

#include "engine/base/files/file_path.h"
#include "engine/base/functional/callback.h"

namespace runtime {

// Returns whether it succeeded; on failure fills `error` with why.
using PathOperation = bool (*)(const base::FilePath& path, std::string* error);
// (success, error text: empty on success).
using PathOperationCallback = base::OnceCallback<void(bool, std::string)>;

// What a process without a worker pool answers.
inline constexpr char kNoWorkerPoolMessage[] = "No worker pool in this process";

// The calling thread must have a default sequence. Without a worker pool the answer is (false,
// kNoWorkerPoolMessage).
void RunPathOperationAsync(const base::FilePath& path, PathOperation operation, PathOperationCallback callback);

}  // namespace runtime
