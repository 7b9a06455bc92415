#pragma once

// The renderer child's side of RendererTestControl (engine/content/common/test/renderer_test_control.h), made
// with the renderer so that its log holds every frame's notices from the first one. Test builds only.
//
//   RendererTestControlImpl control(renderer.get());
//   control.AddDumpSection("spelling", base::BindRepeating(&DumpSpelling));   // a further key of every Dump
//   control.Bind(ipc::TakeReceiver<RendererTestControl>(connection, endpoint));

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/functional/callback.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/base/values/values.h"
#include "engine/content/common/test/renderer_test_control.h"
#include "engine/ipc/receiver_set.h"
#include "engine/renderer/web/frame_tree.h"

namespace content {

class RendererImpl;

class RendererTestControlImpl : public RendererTestControl, private web::FrameTreeObserver {
 public:
  // `renderer` outlives the object.
  explicit RendererTestControlImpl(RendererImpl* renderer);
  RendererTestControlImpl(const RendererTestControlImpl&) = delete;
  RendererTestControlImpl& operator=(const RendererTestControlImpl&) = delete;
  ~RendererTestControlImpl() override;

  void Bind(ipc::PendingReceiver<RendererTestControl> receiver);
  // Dump gives `key` the value `section` makes at that moment. A key given twice keeps the last section.
  void AddDumpSection(std::string key, base::RepeatingCallback<base::Value()> section);

  // RendererTestControl:
  void Eval(int32_t routing_id, int32_t world_id, std::u16string source,
            base::OnceCallback<void(bool, std::string)> reply) override;
  void Dump(base::OnceCallback<void(std::string)> reply) override;
  void Crash() override;
  void Forge(std::string notice, int32_t routing_id, std::string argument) override;
  void PickFile(int32_t routing_id, int32_t world_id, std::string global_name, std::string path,
                base::OnceCallback<void(bool)> reply) override;

  // One line of the observer log.
  void Record(int routing_id, const char* notice, int world_id);
  // Evaluations that wait for a promise of the frame's world (every world for -1) end with `error`.
  void FailEvals(int routing_id, int world_id, const std::string& error);
  // Settles a waiting evaluation; nothing when it ended already.
  void SettleEval(int eval_id, bool fulfilled, std::string text);

 private:
  // web::FrameTreeObserver:
  void OnFrameCreated(web::Frame& frame) override;

  base::Value::List DumpFrames() const;

  RendererImpl* const renderer_;
  ipc::ReceiverSet<RendererTestControl> receivers_;
  base::Value::List log_;
  std::vector<std::pair<std::string, base::RepeatingCallback<base::Value()>>> sections_;
  struct PendingEval {
    int routing_id;
    int world_id;
    base::OnceCallback<void(bool, std::string)> reply;
  };
  std::map<int, PendingEval> pending_evals_;
  int next_eval_id_ = 1;
  base::WeakPtrFactory<RendererTestControlImpl> weak_factory_{this};
};

}  // namespace content
