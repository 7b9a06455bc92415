#pragma once

// The widget view of an offscreen page: it shows nowhere and paints what its page's main frame shows into
// bitmaps that it hands to its paint callback, at most `frame_rate` times a second. A change marks a part of
// the view as damaged; the damage collected by the next frame's time is painted then, as one frame of the
// whole view with the damaged rectangle. While painting is off, damage only collects; turning painting on
// paints the whole view.
//
// Frames have the view's size in device pixels: its bounds times the primary display's scale.
//
// Main thread only.

#include <cstdint>
#include <optional>

#include "engine/base/functional/callback.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/base/tick_clock.h"
#include "engine/base/time.h"
#include "engine/content/browser/render_widget_host_view.h"
#include "engine/ui/gfx/bitmap.h"
#include "engine/ui/gfx/document_content.h"
#include "engine/ui/gfx/rect.h"

namespace browser {

// A frame of an offscreen page: the part that changed since the last one, and the whole view's picture.
using OffscreenPaintCallback = base::RepeatingCallback<void(const gfx::Rect& damage, const gfx::Bitmap& bitmap)>;
// What the page's main frame shows; nullopt without a document.
using DocumentContentSource =
    base::RepeatingCallback<void(base::OnceCallback<void(std::optional<gfx::DocumentContent>)>)>;

class OffscreenView : public content::RenderWidgetHostView {
 public:
  static constexpr int kMinFrameRate = 1;
  static constexpr int kMaxFrameRate = 240;
  static constexpr int kDefaultFrameRate = 60;
  // The size of a view until its page's view gets one.
  static constexpr int kDefaultWidth = 800;
  static constexpr int kDefaultHeight = 600;

  // `clock` times the frames (tests give a mock one).
  OffscreenView(content::RenderWidgetHost* host, bool transparent, bool painting, int frame_rate,
                DocumentContentSource source, OffscreenPaintCallback paint,
                const base::TickClock* clock = base::DefaultTickClock::GetInstance());
  OffscreenView(const OffscreenView&) = delete;
  OffscreenView& operator=(const OffscreenView&) = delete;
  ~OffscreenView() override;

  static int ClampFrameRate(int frame_rate);
  base::WeakPtr<OffscreenView> GetWeakPtr() { return weak_factory_.GetWeakPtr(); }

  bool transparent() const { return transparent_; }
  void SetPainting(bool painting);
  bool IsPainting() const { return painting_; }
  // Clamped to kMinFrameRate..kMaxFrameRate.
  void SetFrameRate(int frame_rate);
  int frame_rate() const { return frame_rate_; }
  // `damage` (view coordinates) changed: painted with the next frame.
  void Invalidate(const gfx::Rect& damage);
  // The whole view changed.
  void InvalidateAll() { Invalidate(gfx::Rect(bounds_.size())); }
  // Paints the frame of `damage` now, whatever the frame rate.
  void OnPaint(const gfx::Rect& damage);

  // content::RenderWidgetHostView:
  content::RenderWidgetHost* GetRenderWidgetHost() const override { return host_; }
  gfx::Rect GetViewBounds() const override { return bounds_; }
  void SetBounds(const gfx::Rect& bounds) override;
  void Show() override;
  void Hide() override { showing_ = false; }
  bool IsShowing() const override { return showing_; }
  std::optional<uint32_t> GetBackgroundColor() const override { return background_color_; }
  void SetBackgroundColor(uint32_t color) override { background_color_ = color; }
  std::optional<uint32_t> GetContentBackgroundColor() const override { return content_background_color_; }
  void SetContentBackgroundColor(uint32_t color) override { content_background_color_ = color; }
  void Focus() override { focused_ = true; }
  void Blur() override { focused_ = false; }
  bool HasFocus() const override { return focused_; }

 private:
  void SchedulePaint();
  void PaintDamage();
  void DeliverFrame(const gfx::Rect& damage, std::optional<gfx::DocumentContent> content);

  content::RenderWidgetHost* const host_;
  const bool transparent_;
  bool painting_;
  int frame_rate_;
  DocumentContentSource source_;
  OffscreenPaintCallback paint_;
  const base::TickClock* const clock_;
  gfx::Rect bounds_{0, 0, kDefaultWidth, kDefaultHeight};
  bool showing_ = false;
  std::optional<uint32_t> background_color_;
  std::optional<uint32_t> content_background_color_;
  bool focused_ = false;
  // What changed since the last frame, and whether a task paints it.
  gfx::Rect damage_;
  bool paint_scheduled_ = false;
  base::TimeTicks last_frame_;
  base::WeakPtrFactory<OffscreenView> weak_factory_{this};
};

}  // namespace browser
