#pragma once

// The frames a page presents, for a frame subscription: a picture of the page's view whenever its main
// frame's document changes (it committed, its DOM is ready, it finished loading), and one at the start when
// the page shows a document already. Each frame comes with the part of the view that changed: the whole view,
// as the engine page draws its document anew; with `only_dirty` the frame holds only that part.
//
// Ending the subscription (destroying the subscriber) drops the frames still being drawn.
//
// Main thread only.

#include "engine/base/functional/callback.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/content/browser/web_contents_observer.h"
#include "engine/ui/gfx/bitmap.h"
#include "engine/ui/gfx/rect.h"

namespace browser {

class FrameCaptureSubscriber : public content::WebContentsObserver {
 public:
  using FrameCallback = base::RepeatingCallback<void(const gfx::Bitmap& frame, const gfx::Rect& damage)>;

  FrameCaptureSubscriber(content::WebContents* web_contents, FrameCallback callback, bool only_dirty);
  FrameCaptureSubscriber(const FrameCaptureSubscriber&) = delete;
  FrameCaptureSubscriber& operator=(const FrameCaptureSubscriber&) = delete;
  ~FrameCaptureSubscriber() override;

  bool only_dirty() const { return only_dirty_; }

  // content::WebContentsObserver:
  void DidFinishNavigation(content::NavigationHandle* handle) override;
  void DOMContentLoaded(content::RenderFrameHost* frame) override;
  void DidFinishLoad(content::RenderFrameHost* frame, const net::Url& validated_url) override;

 private:
  void CaptureFrame();
  void OnFrameCaptured(const gfx::Rect& damage, std::optional<gfx::Bitmap> bitmap);

  FrameCallback callback_;
  const bool only_dirty_;
  base::WeakPtrFactory<FrameCaptureSubscriber> weak_factory_{this};
};

}  // namespace browser
