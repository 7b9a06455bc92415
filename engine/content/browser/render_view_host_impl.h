#pragma once

// The engine's view and widget hosts of a page in one renderer: made when the renderer starts serving the
// page, gone with it.

#include <memory>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/content/browser/input_hang_monitor.h"
#include "engine/content/browser/render_view_host.h"
#include "engine/content/browser/render_widget_host.h"
#include "engine/content/browser/render_widget_host_view.h"

namespace content {

class WebContentsView;

// What a widget asks of the page it shows.
class RenderWidgetHostOwner {
 public:
  // True when the page keeps the key: it does not reach the document.
  virtual bool PreHandleKeyboardEvent(const NativeKeyboardEvent& event) = 0;
  // The document did not handle the key.
  virtual void HandleUnhandledKeyboardEvent(const NativeKeyboardEvent& event) = 0;
  // The renderer left the widget's input unanswered too long, and answered again.
  virtual void RendererUnresponsive(RenderWidgetHost* widget) = 0;
  virtual void RendererResponsive(RenderWidgetHost* widget) = 0;
  // Whether the renderer's document is to show full screen.
  virtual bool IsFullscreenForVisualProperties() = 0;
  // The widget took the input focus, or gave it up.
  virtual void OnWidgetFocused(RenderWidgetHost* widget) = 0;
  virtual void OnWidgetLostFocus(RenderWidgetHost* widget) = 0;

 protected:
  virtual ~RenderWidgetHostOwner() = default;
};

class RenderWidgetHostImpl : public RenderWidgetHost {
 public:
  RenderWidgetHostImpl(RenderProcessHost* process, int routing_id, WebContentsView* contents_view, bool hidden);
  ~RenderWidgetHostImpl() override;

  // RenderWidgetHost:
  RenderProcessHost* GetProcess() const override { return process_; }
  int GetRoutingID() const override { return routing_id_; }
  RenderWidgetHostView* GetView() const override { return view_.get(); }
  void WasShown() override;
  void WasHidden() override;
  bool is_hidden() const override { return hidden_; }
  void Focus() override;
  void Blur() override;
  void ForwardMouseEvent(const MouseEvent& event) override;
  void ForwardWheelEvent(const MouseWheelEvent& event) override;
  void ForwardKeyboardEvent(const NativeKeyboardEvent& event) override;
  void AddInputEventObserver(InputEventObserver* observer) override;
  void RemoveInputEventObserver(InputEventObserver* observer) override;
  void SynchronizeVisualProperties() override;

  // The page the widget shows; it outlives the widget.
  void set_owner(RenderWidgetHostOwner* owner) { owner_ = owner; }

 private:
  // False when the widget went meanwhile.
  bool NotifyInputObservers(const InputEvent& event);
  void OnHangChanged(bool unresponsive);

  RenderProcessHost* const process_;
  const int routing_id_;
  bool hidden_;
  std::unique_ptr<RenderWidgetHostView> view_;
  RenderWidgetHostOwner* owner_ = nullptr;
  std::vector<InputEventObserver*> input_observers_;
  // Every key sent to the renderer is answered; one left unanswered too long is the renderer's hang.
  InputHangMonitor hang_monitor_{base::BindRepeating(&RenderWidgetHostImpl::OnHangChanged, base::Unretained(this))};
  base::WeakPtrFactory<RenderWidgetHostImpl> weak_factory_{this};
};

class RenderViewHostImpl : public RenderViewHost {
 public:
  RenderViewHostImpl(RenderProcessHost* process, int routing_id, WebContentsView* contents_view, bool hidden);
  ~RenderViewHostImpl() override;

  RenderProcessHost* GetProcess() const override { return process_; }
  int GetRoutingID() const override { return routing_id_; }
  RenderWidgetHost* GetWidget() const override { return widget_.get(); }
  RenderWidgetHostImpl* widget_impl() const { return widget_.get(); }
  void EnablePreferredSizeMode() override { ++preferred_size_mode_requests_; }
  int preferred_size_mode_requests() const override { return preferred_size_mode_requests_; }

 private:
  RenderProcessHost* const process_;
  const int routing_id_;
  int preferred_size_mode_requests_ = 0;
  std::unique_ptr<RenderWidgetHostImpl> widget_;
};

}  // namespace content
