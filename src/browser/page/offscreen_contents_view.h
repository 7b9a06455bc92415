#pragma once

// How an offscreen page shows: every widget of its engine page gets an OffscreenView, which paints the page's
// main frame into bitmaps for the paint callback. The contents view keeps the painting flag and the frame rate
// for the views to come, and marks the current view damaged whenever the main frame's document changes (its
// commit, DOM ready, finished load). The engine page owns it (it is the engine page's view).
//
//   auto view = std::make_unique<browser::OffscreenContentsView>(transparent, paint_callback);
//   browser::OffscreenContentsView* raw = view.get();
//   params.view = std::move(view);
//   auto page = content::WebContents::Create(std::move(params));
//   raw->SetWebContents(page.get());
//
// Main thread only.

#include <memory>

#include "engine/base/memory/weak_ptr.h"
#include "engine/content/browser/web_contents_observer.h"
#include "engine/content/browser/web_contents_view.h"
#include "src/browser/page/offscreen_view.h"
#include "src/browser/window/platform_window.h"

namespace browser {

class OffscreenContentsView : public content::WebContentsView, public content::WebContentsObserver {
 public:
  OffscreenContentsView(bool transparent, OffscreenPaintCallback paint);
  OffscreenContentsView(const OffscreenContentsView&) = delete;
  OffscreenContentsView& operator=(const OffscreenContentsView&) = delete;
  ~OffscreenContentsView() override;

  // The engine page whose widgets the view shows.
  void SetWebContents(content::WebContents* web_contents) { Observe(web_contents); }
  // The native window the page shows in (none for a page no window shows).
  void SetNativeWindow(browser::PlatformWindow* window);
  browser::PlatformWindow* native_window() const { return native_window_.get(); }

  bool transparent() const { return transparent_; }
  void SetPainting(bool painting);
  bool IsPainting() const { return painting_; }
  void SetFrameRate(int frame_rate);
  int GetFrameRate() const { return frame_rate_; }
  // The view of the current widget; null while the page has no renderer.
  OffscreenView* GetOffscreenView() const { return view_.get(); }

  // content::WebContentsView:
  std::unique_ptr<content::RenderWidgetHostView> CreateViewForWidget(content::RenderWidgetHost* host) override;

  // content::WebContentsObserver:
  void DidFinishNavigation(content::NavigationHandle* handle) override;
  void DOMContentLoaded(content::RenderFrameHost* frame) override;
  void DidFinishLoad(content::RenderFrameHost* frame, const net::Url& validated_url) override;

 private:
  // What the page's main frame shows, for the views' frames.
  void GetMainFrameContent(base::OnceCallback<void(std::optional<gfx::DocumentContent>)> reply);
  void InvalidateIfMainFrame(content::RenderFrameHost* frame);

  const bool transparent_;
  OffscreenPaintCallback paint_;
  bool painting_ = true;
  int frame_rate_ = OffscreenView::kDefaultFrameRate;
  base::WeakPtr<OffscreenView> view_;
  base::WeakPtr<browser::PlatformWindow> native_window_;
  base::WeakPtrFactory<OffscreenContentsView> weak_factory_{this};
};

}  // namespace browser
