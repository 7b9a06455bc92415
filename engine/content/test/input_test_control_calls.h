#pragma once

// Calls into a renderer child's input test control (engine/content/common/test/input_test_control.h) from the
// main process, for the test-only module. Every call answers exactly once: false when the renderer goes first,
// or a host has no child. The answer runs from a task posted when the reply arrives, so that what the renderer
// sent other receivers of this process before replying (their calls are delivered by posted tasks) has been
// delivered by then. Test code only.
//
//   content::CallInputTestControl(process, base::BindOnce([](bool found) { ... }),
//                                 &content::InputTestControl::Click, routing_id, std::string("name"));

#include <memory>
#include <tuple>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/base/task/task_runner.h"
#include "engine/content/browser/render_process_host.h"
#include "engine/content/common/test/input_test_control.h"
#include "engine/content/test/renderer_test_control_calls.h"

namespace content {

template <typename Method, typename... Args>
void CallInputTestControl(RenderProcessHost* process, base::OnceCallback<void(bool)> answer, Method method,
                          Args... args) {
  auto once = base::MakeRefCounted<internal::AnswerOnce<bool>>(std::move(answer), std::make_tuple(false));
  auto remote = internal::BindTestControl<InputTestControl>(process);
  InputTestControl* control = remote->get();
  (control->*method)(std::move(args)...,
                     base::BindOnce(
                         [](std::shared_ptr<ipc::Remote<InputTestControl>>,
                            scoped_refptr<internal::AnswerOnce<bool>> once, bool found) {
                           base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(base::BindOnce(
                               [](scoped_refptr<internal::AnswerOnce<bool>> once, bool found) { once->Run(found); },
                               std::move(once), found));
                         },
                         remote, once));
}

}  // namespace content
