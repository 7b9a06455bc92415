#pragma once

// The main process's side of a renderer's widget (a page's main frame has one): its process and routing id,
// its view, shown or hidden, and the input sent to it. It lives only while its renderer does.
//
// Input: every event forwarded is told to the input observers first. A keyboard event then goes to the
// page's pre-handling (which may keep it), else to the renderer's document; one the document left
// unhandled comes back to the page's handling of unhandled keys.

#include "engine/content/common/input/input_event.h"

namespace content {

class RenderProcessHost;
class RenderWidgetHostView;

class RenderWidgetHost {
 public:
  class InputEventObserver {
   public:
    virtual void OnInputEvent(const InputEvent& event) = 0;

   protected:
    virtual ~InputEventObserver() = default;
  };

  virtual ~RenderWidgetHost() = default;

  virtual RenderProcessHost* GetProcess() const = 0;
  virtual int GetRoutingID() const = 0;
  // Null when the renderer has gone.
  virtual RenderWidgetHostView* GetView() const = 0;
  virtual void WasShown() = 0;
  virtual void WasHidden() = 0;
  virtual bool is_hidden() const = 0;
  // Gives the keyboard focus to the widget's view, or takes it away; nothing without a view.
  virtual void Focus() = 0;
  virtual void Blur() = 0;

  virtual void ForwardMouseEvent(const MouseEvent& event) = 0;
  virtual void ForwardWheelEvent(const MouseWheelEvent& event) = 0;
  virtual void ForwardKeyboardEvent(const NativeKeyboardEvent& event) = 0;
  // Tells the renderer what the widget is now: full screen or not, as the page's delegate says, and its view's size.
  virtual void SynchronizeVisualProperties() = 0;
  // An observer removes itself before it goes.
  virtual void AddInputEventObserver(InputEventObserver* observer) = 0;
  virtual void RemoveInputEventObserver(InputEventObserver* observer) = 0;
};

}  // namespace content
