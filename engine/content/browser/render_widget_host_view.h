#pragma once

// Where a renderer's widget shows: its bounds and background colour. An embedder that draws pages itself
// (offscreen) gives its own through the page's WebContentsView; otherwise the page uses a headless one that
// only keeps what it is told.

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/ui/gfx/rect.h"

namespace content {

class RenderWidgetHost;

class RenderWidgetHostView {
 public:
  virtual ~RenderWidgetHostView() = default;

  virtual RenderWidgetHost* GetRenderWidgetHost() const = 0;
  virtual gfx::Rect GetViewBounds() const = 0;
  virtual void SetBounds(const gfx::Rect& bounds) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual bool IsShowing() const = 0;
  // ARGB; none until set.
  virtual std::optional<uint32_t> GetBackgroundColor() const = 0;
  virtual void SetBackgroundColor(uint32_t color) = 0;
  // The colour the page's content is drawn on, opaque or not; none until set.
  virtual std::optional<uint32_t> GetContentBackgroundColor() const = 0;
  virtual void SetContentBackgroundColor(uint32_t color) = 0;
  // The keyboard focus of the widget.
  virtual void Focus() = 0;
  virtual void Blur() = 0;
  virtual bool HasFocus() const = 0;
};

// Keeps bounds, visibility, colours and focus; draws nothing.
std::unique_ptr<RenderWidgetHostView> CreateHeadlessRenderWidgetHostView(RenderWidgetHost* host);

}  // namespace content
