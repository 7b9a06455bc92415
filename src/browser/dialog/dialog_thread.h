#pragma once

// Where the asynchronous dialogs run: each on a thread of its own, which may block for as long as its dialog is
// open, its result handed back to the calling (main) thread.
//
//   browser::RunOnDialogThread(base::BindOnce(&ShowBox, settings), base::BindOnce(&OnBoxClosed, std::move(done)));

#include <memory>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/functional/callback.h"

namespace browser {

// Runs `dialog` on a new thread, then `reply` with its result on the calling thread's task runner. When that
// runner no longer takes tasks (the process is ending) the reply is dropped unrun, on the dialog thread.
void RunOnDialogThread(base::OnceClosure dialog, base::OnceClosure reply);

template <typename Result>
void RunOnDialogThreadWithResult(base::OnceCallback<Result()> dialog, base::OnceCallback<void(Result)> reply) {
  auto result = std::make_unique<Result>();
  Result* slot = result.get();
  RunOnDialogThread(
      base::BindOnce([](base::OnceCallback<Result()> dialog, Result* slot) { *slot = std::move(dialog).Run(); },
                     std::move(dialog), slot),
      base::BindOnce([](base::OnceCallback<void(Result)> reply,
                        std::unique_ptr<Result> result) { std::move(reply).Run(std::move(*result)); },
                     std::move(reply), std::move(result)));
}

}  // namespace browser
