#include "src/browser/window/api/renderer_responsiveness.h"

#include "engine/base/functional/bind.h"
#include "engine/base/task/task_runner.h"

namespace api {

void RendererResponsiveness::OnRendererResponsive() {
  Cancel();
  delegate_->OnResponsive();
}

void RendererResponsiveness::Schedule(base::TimeDelta delay) {
  if (IsPending()) return;
  pending_.Reset(base::BindOnce(&RendererResponsiveness::Fire, base::Unretained(this)));
  base::SingleThreadTaskRunner::CurrentDefaultHandle::Get()->PostDelayedTask(pending_.callback(), delay);
}

void RendererResponsiveness::Fire() {
  // The forwarder has already let go of the callback: nothing is pending any more.
  delegate_->OnUnresponsive();
}

}  // namespace api
