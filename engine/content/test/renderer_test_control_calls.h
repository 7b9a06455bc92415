#pragma once

// Calls into a renderer child's test control (engine/content/common/test/renderer_test_control.h) from the main
// process, for tests and the test-only module. Every call with an answer answers exactly once: a renderer that
// goes first, or a host without a child (a stand-in, a failed launch), answers (false, kNoAnswer) for Eval and
// an empty value for Dump. Test code only.
//
//   content::EvalInRenderer(process, routing_id, /*world_id=*/0, u"document.URL",
//                           base::BindOnce([](bool ok, std::string json_or_error) { ... }));
//   content::DumpRenderer(process, base::BindOnce([](std::optional<base::Value> dump) { ... }));

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/base/values/json_reader.h"
#include "engine/base/values/values.h"
#include "engine/content/browser/render_process_host.h"
#include "engine/content/common/test/renderer_test_control.h"
#include "engine/ipc/pipe_endpoint.h"
#include "engine/ipc/remote.h"

namespace content {

inline constexpr char kNoAnswer[] = "The renderer did not answer";

namespace internal {

// Runs its callback once: with the answer, or with `fallback` when it goes unanswered.
template <typename... Args>
class AnswerOnce : public base::RefCounted<AnswerOnce<Args...>> {
 public:
  AnswerOnce(base::OnceCallback<void(Args...)> callback, std::tuple<Args...> fallback)
      : callback_(std::move(callback)), fallback_(std::move(fallback)) {}
  void Run(Args... args) {
    if (callback_) std::move(callback_).Run(std::move(args)...);
  }

 private:
  friend class base::RefCounted<AnswerOnce>;
  ~AnswerOnce() {
    if (callback_) std::apply([this](auto&&... args) { std::move(callback_).Run(std::move(args)...); }, fallback_);
  }
  base::OnceCallback<void(Args...)> callback_;
  std::tuple<Args...> fallback_;
};

// A new pipe to one of the process's test controls; a host without a channel gets one that leads nowhere.
template <typename Interface = RendererTestControl>
std::shared_ptr<ipc::Remote<Interface>> BindTestControl(RenderProcessHost* process) {
  auto remote = std::make_shared<ipc::Remote<Interface>>();
  ipc::PendingReceiver<Interface> receiver = remote->BindNewPipeAndPassReceiver();
  if (process && !process->HasExited() && process->channel()) {
    ipc::BindInterface(process->channel()->connection(), 0, std::move(receiver));
  }
  return remote;
}

}  // namespace internal

// (true, JSON of the value; "" for none) or (false, the error's text).
inline void EvalInRenderer(RenderProcessHost* process, int routing_id, int world_id, std::u16string code,
                           base::OnceCallback<void(bool, std::string)> answer) {
  auto once = base::MakeRefCounted<internal::AnswerOnce<bool, std::string>>(
      std::move(answer), std::make_tuple(false, std::string(kNoAnswer)));
  auto remote = internal::BindTestControl(process);
  (*remote)->Eval(routing_id, world_id, std::move(code),
                  base::BindOnce([](std::shared_ptr<ipc::Remote<RendererTestControl>>,
                                    scoped_refptr<internal::AnswerOnce<bool, std::string>> once, bool ok,
                                    std::string text) { once->Run(ok, std::move(text)); },
                                 remote, once));
}

// The renderer's state (see RendererTestControl::Dump); empty when it did not answer.
inline void DumpRenderer(RenderProcessHost* process, base::OnceCallback<void(std::optional<base::Value>)> answer) {
  auto once = base::MakeRefCounted<internal::AnswerOnce<std::optional<base::Value>>>(
      std::move(answer), std::make_tuple(std::optional<base::Value>()));
  auto remote = internal::BindTestControl(process);
  (*remote)->Dump(base::BindOnce([](std::shared_ptr<ipc::Remote<RendererTestControl>>,
                                    scoped_refptr<internal::AnswerOnce<std::optional<base::Value>>> once,
                                    std::string json) { once->Run(base::JSONReader::Read(json)); },
                                 remote, once));
}

// Whether the renderer put a file object of `path` under `global_name` in that world of the frame (false also
// when it did not answer).
inline void PickFileInRenderer(RenderProcessHost* process, int routing_id, int world_id, std::string global_name,
                               std::string path, base::OnceCallback<void(bool)> answer) {
  auto once = base::MakeRefCounted<internal::AnswerOnce<bool>>(std::move(answer), std::make_tuple(false));
  auto remote = internal::BindTestControl(process);
  (*remote)->PickFile(routing_id, world_id, std::move(global_name), std::move(path),
                      base::BindOnce([](std::shared_ptr<ipc::Remote<RendererTestControl>>,
                                        scoped_refptr<internal::AnswerOnce<bool>> once, bool put) { once->Run(put); },
                                     remote, once));
}

inline void CrashRenderer(RenderProcessHost* process) { (*internal::BindTestControl(process))->Crash(); }

inline void ForgeRendererNotice(RenderProcessHost* process, std::string notice, int routing_id, std::string argument) {
  (*internal::BindTestControl(process))->Forge(std::move(notice), routing_id, std::move(argument));
}

}  // namespace content
