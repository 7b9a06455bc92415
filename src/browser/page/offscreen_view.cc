#include "src/browser/page/offscreen_view.h"

#include <algorithm>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/task/task_runner.h"
#include "engine/ui/display/screen.h"
#include "engine/ui/gfx/document_painter.h"

namespace browser {
namespace {

float DisplayScale() {
  display::Screen* screen = display::Screen::Get();
  return screen ? screen->GetPrimaryDisplay().device_scale_factor() : 1.0f;
}

}  // namespace

OffscreenView::OffscreenView(content::RenderWidgetHost* host, bool transparent, bool painting, int frame_rate,
                             DocumentContentSource source, OffscreenPaintCallback paint, const base::TickClock* clock)
    : host_(host),
      transparent_(transparent),
      painting_(painting),
      frame_rate_(ClampFrameRate(frame_rate)),
      source_(std::move(source)),
      paint_(std::move(paint)),
      clock_(clock) {}

OffscreenView::~OffscreenView() = default;

// static
int OffscreenView::ClampFrameRate(int frame_rate) { return std::clamp(frame_rate, kMinFrameRate, kMaxFrameRate); }

void OffscreenView::SetPainting(bool painting) {
  if (painting_ == painting) return;
  painting_ = painting;
  // What changed while painting was off is not known part by part any more.
  if (painting_) InvalidateAll();
}

void OffscreenView::SetFrameRate(int frame_rate) { frame_rate_ = ClampFrameRate(frame_rate); }

void OffscreenView::Invalidate(const gfx::Rect& damage) {
  gfx::Rect part = damage;
  part.Intersect(gfx::Rect(bounds_.size()));
  damage_.Union(part);
  if (painting_ && !damage_.IsEmpty()) SchedulePaint();
}

void OffscreenView::OnPaint(const gfx::Rect& damage) {
  gfx::Rect part = damage;
  part.Intersect(gfx::Rect(bounds_.size()));
  if (part.IsEmpty()) return;
  source_.Run(base::BindOnce(&OffscreenView::DeliverFrame, weak_factory_.GetWeakPtr(), part));
}

void OffscreenView::SetBounds(const gfx::Rect& bounds) {
  const bool resized = bounds.size() != bounds_.size();
  bounds_ = bounds;
  if (resized) InvalidateAll();
}

void OffscreenView::Show() {
  showing_ = true;
  InvalidateAll();
}

void OffscreenView::SchedulePaint() {
  if (paint_scheduled_) return;
  paint_scheduled_ = true;
  // One frame per frame interval: the next one is due an interval after the last.
  const base::TimeDelta interval = base::TimeDelta::FromMicroseconds(1'000'000 / frame_rate_);
  const base::TimeTicks now = clock_->NowTicks();
  const base::TimeDelta delay =
      last_frame_.is_null() || now - last_frame_ >= interval ? base::TimeDelta() : interval - (now - last_frame_);
  base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostDelayedTask(
      base::BindOnce(&OffscreenView::PaintDamage, weak_factory_.GetWeakPtr()), delay);
}

void OffscreenView::PaintDamage() {
  paint_scheduled_ = false;
  if (!painting_ || damage_.IsEmpty()) return;
  last_frame_ = clock_->NowTicks();
  OnPaint(std::exchange(damage_, gfx::Rect()));
}

void OffscreenView::DeliverFrame(const gfx::Rect& damage, std::optional<gfx::DocumentContent> content) {
  if (!painting_) {
    // Turned off while the document was asked for: the part waits for painting to come back.
    damage_.Union(damage);
    return;
  }
  gfx::DocumentContent shown = content.value_or(gfx::DocumentContent());
  // A transparent view shows what lies behind it where the page has nothing of its own.
  if (transparent_ && !content) shown.background_argb = 0;
  std::optional<gfx::Bitmap> bitmap = gfx::DocumentPainter::PaintToBitmap(shown, bounds_.size(), DisplayScale());
  if (bitmap) paint_.Run(damage, *bitmap);
}

}  // namespace browser
