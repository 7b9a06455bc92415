#pragma once

// The pacing of one frame's animation frames. While a context of the frame waits for an animation frame and
// the page is visible, the source begins a frame every 1/60 s on the frame's task loop, on a grid that starts
// with the source; while the page is hidden, none. A driver outside the renderer (offscreen painting, on the
// main process's clock) takes the pacing over with SetExternallyDriven(true): from then on frames begin only
// when it issues them, at the times it gives, and only while one is waited for (needs_begin_frame()).
//
//   web::BeginFrameSource source(base::BindRepeating(&Frame::BeginAnimationFrame, ...));
//   source.RequestAnimationFrame();    // a context asked for a frame: the next tick begins it
//   source.SetVisible(false);          // no frames until shown again

#include "engine/base/functional/callback.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/base/time.h"
#include "engine/renderer/web/context_event_loop.h"

namespace web {

class BeginFrameSource : public AnimationFrameHost {
 public:
  static constexpr base::TimeDelta kInterval = base::TimeDelta::FromMicroseconds(16667);

  // `begin_frame` is given each frame's time; the source may be destroyed inside it.
  explicit BeginFrameSource(base::RepeatingCallback<void(base::TimeTicks)> begin_frame);
  BeginFrameSource(const BeginFrameSource&) = delete;
  BeginFrameSource& operator=(const BeginFrameSource&) = delete;
  ~BeginFrameSource() override;

  bool visible() const { return visible_; }
  void SetVisible(bool visible);
  bool externally_driven() const { return externally_driven_; }
  void SetExternallyDriven(bool externally_driven);
  // Whether a frame is waited for.
  bool needs_begin_frame() const { return needs_begin_frame_; }
  // The outside driver's frame: begins one when it is waited for and the source is driven from outside.
  void IssueBeginFrame(base::TimeTicks frame_time);

  base::WeakPtr<BeginFrameSource> GetWeakPtr() { return weak_factory_.GetWeakPtr(); }

  // AnimationFrameHost:
  void RequestAnimationFrame() override;

 private:
  void ScheduleTick();
  void Tick();
  void BeginFrame(base::TimeTicks frame_time);

  const base::RepeatingCallback<void(base::TimeTicks)> begin_frame_;
  const base::TimeTicks grid_origin_;
  bool visible_ = true;
  bool externally_driven_ = false;
  bool needs_begin_frame_ = false;
  bool tick_posted_ = false;
  base::WeakPtrFactory<BeginFrameSource> weak_factory_{this};
};

}  // namespace web
