/*
 * Supplies the view a widget gets when its page has no WebContentsView. It records what it is told
 * and gives it back, with no drawing and no notice to the host.
 */
#include "engine/content/browser/render_widget_host_view.h"

namespace content {

namespace {

// State changes only through the setters here, so the bounds read back are exactly those last set.
class HeadlessRenderWidgetHostView : public RenderWidgetHostView {
 public:
  explicit HeadlessRenderWidgetHostView(RenderWidgetHost* host) : host_(host) {}

  RenderWidgetHost* GetRenderWidgetHost() const override { return host_; }
  gfx::Rect GetViewBounds() const override { return bounds_; }
  void SetBounds(const gfx::Rect& bounds) override { bounds_ = bounds; }
  void Show() override { showing_ = true; }
  void Hide() override { showing_ = false; }
  bool IsShowing() const override { return showing_; }
  // Empty until a colour is set, which keeps "never set" apart from a colour whose value is 0.
  std::optional<uint32_t> GetBackgroundColor() const override { return background_color_; }
  void SetBackgroundColor(uint32_t color) override { background_color_ = color; }
  std::optional<uint32_t> GetContentBackgroundColor() const override { return content_background_color_; }
  void SetContentBackgroundColor(uint32_t color) override { content_background_color_ = color; }
  void Focus() override { focused_ = true; }
  void Blur() override { focused_ = false; }
  bool HasFocus() const override { return focused_; }

 private:
  // Not owned: the widget that passes itself in also holds the view, so the host outlives it.
  RenderWidgetHost* const host_;
  gfx::Rect bounds_;
  // Starts hidden; RenderWidgetHostImpl's constructor calls Show() unless the widget begins
  // hidden.
  bool showing_ = false;
  std::optional<uint32_t> background_color_;
  std::optional<uint32_t> content_background_color_;
  bool focused_ = false;
};

}  // namespace

std::unique_ptr<RenderWidgetHostView> CreateHeadlessRenderWidgetHostView(RenderWidgetHost* host) {
  return std::make_unique<HeadlessRenderWidgetHostView>(host);
}

}  // namespace content
