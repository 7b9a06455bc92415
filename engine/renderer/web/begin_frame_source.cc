#include "engine/renderer/web/begin_frame_source.h"

#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/task/task_runner.h"

namespace web {

BeginFrameSource::BeginFrameSource(base::RepeatingCallback<void(base::TimeTicks)> begin_frame)
    : begin_frame_(std::move(begin_frame)), grid_origin_(base::TimeTicks::Now()) {}

BeginFrameSource::~BeginFrameSource() = default;

void BeginFrameSource::SetVisible(bool visible) {
  visible_ = visible;
  ScheduleTick();
}

void BeginFrameSource::SetExternallyDriven(bool externally_driven) {
  externally_driven_ = externally_driven;
  ScheduleTick();
}

void BeginFrameSource::IssueBeginFrame(base::TimeTicks frame_time) {
  if (externally_driven_ && needs_begin_frame_) BeginFrame(frame_time);
}

void BeginFrameSource::RequestAnimationFrame() {
  needs_begin_frame_ = true;
  ScheduleTick();
}

void BeginFrameSource::ScheduleTick() {
  if (tick_posted_ || !needs_begin_frame_ || !visible_ || externally_driven_) return;
  tick_posted_ = true;
  // The next point of the grid, so that frames keep their rhythm however late a request comes.
  const base::TimeTicks now = base::TimeTicks::Now();
  const int64_t elapsed = (now - grid_origin_).InMicroseconds();
  const int64_t interval = kInterval.InMicroseconds();
  const base::TimeDelta delay = base::TimeDelta::FromMicroseconds(interval - elapsed % interval);
  base::SingleThreadTaskRunner::CurrentDefaultHandle::Get()->PostDelayedTask(
      base::BindOnce(&BeginFrameSource::Tick, weak_factory_.GetWeakPtr()), delay);
}

void BeginFrameSource::Tick() {
  tick_posted_ = false;
  // Hidden or taken over meanwhile: the frame waits for the page to show, or for the driver.
  if (!needs_begin_frame_ || !visible_ || externally_driven_) return;
  const base::TimeTicks now = base::TimeTicks::Now();
  const int64_t interval = kInterval.InMicroseconds();
  const int64_t elapsed = (now - grid_origin_).InMicroseconds();
  BeginFrame(grid_origin_ + base::TimeDelta::FromMicroseconds(elapsed - elapsed % interval));
}

void BeginFrameSource::BeginFrame(base::TimeTicks frame_time) {
  // What the frame's callbacks ask for now waits for the next frame.
  needs_begin_frame_ = false;
  auto alive = weak_factory_.GetWeakPtr();
  begin_frame_.Run(frame_time);
  if (alive) ScheduleTick();
}

}  // namespace web
