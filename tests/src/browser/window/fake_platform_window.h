/*
 * Gives window list tests a window with no system window behind it. Both ways of closing count the
 * request, run an optional callback and then answer, either through the base class's closed
 * notification or by telling the list of a refusal. Focus, visibility and bounds are kept in plain
 * fields; the remaining overrides do nothing or return fixed values.
 */
#pragma once

// A native window for tests: it joins the list it is given, closes when asked unless told to refuse, and
// records what it was asked.

#include <functional>

#include "src/browser/window/open_window_list.h"
#include "src/browser/window/platform_window.h"

namespace browser {

class FakePlatformWindow : public PlatformWindow {
 public:
  enum class OnClose {
    kClose,   // closes at once
    kRefuse,  // a close handler prevents it: the list hears of the refusal
    kDefer,   // leaves the answer for later (a page still running its unload handlers)
  };

  // The list goes to the base class and is also kept here, because a refusal is reported to it
  // directly. It is not owned and must outlive the window.
  explicit FakePlatformWindow(OpenWindowList* window_list, OnClose on_close = OnClose::kClose, bool visible = true,
                              PlatformWindow* parent = nullptr)
      : PlatformWindow(window_list, parent), window_list_(window_list), on_close_(on_close), visible_(visible) {}

  // The request is counted before the callback, so the callback already sees the new count. The
  // callback may destroy other windows but not this one, whose fields are read afterwards.
  void Close() override {
    ++close_requests_;
    if (before_close_) before_close_();
    switch (on_close_) {
      case OnClose::kClose:
        NotifyWindowClosed();
        break;
      case OnClose::kRefuse:
        window_list_->WindowCloseCancelled(this);
        break;
      // The window stays open and listed until something else closes it.
      case OnClose::kDefer:
        break;
    }
  }
  // Ignores on_close_, so even a window set to kRefuse closes here. It has a counter of its own,
  // which lets a test tell which way of closing was used.
  void CloseImmediately() override {
    ++immediate_closes_;
    if (before_close_) before_close_();
    NotifyWindowClosed();
  }
  void Focus(bool focus) override { focused_ = focus; }
  bool IsFocused() const override { return focused_; }
  void Show() override { visible_ = true; }
  void ShowSecondForm() override { visible_ = true; }
  void Hide() override { visible_ = false; }
  bool IsVisible() const override { return visible_; }
  bool IsEnabled() const override { return true; }
  void SetEnabled(bool) override {}
  void Maximize() override {}
  void Unmaximize() override {}
  void Minimize() override {}
  void Restore() override {}
  bool IsMinimized() const override { return false; }
  bool IsMaximized() const override { return false; }
  void SetFullScreen(bool) override {}
  bool IsFullScreen() const override { return false; }
  void SetResizable(bool) override {}
  bool IsResizable() const override { return true; }
  void Center() override {}
  void SetBounds(const gfx::Rect& bounds, bool) override { bounds_ = bounds; }
  gfx::Rect GetBounds() const override { return bounds_; }
  // The fake is never maximized or minimized, so its normal bounds are its current ones.
  gfx::Rect GetNormalBounds() const override { return bounds_; }
  content::DesktopMediaID GetMediaSourceId() const override { return {}; }
  std::array<uint8_t, 8> GetNativeWindowHandle() const override { return {}; }
  void SetProgressBar(double, int) override {}
  void SetOverlayIcon(win::HICON, const std::string&) override {}
  void SetIcons(win::HICON, win::HICON) override {}
  bool SetThumbarButtons(std::vector<ThumbarButton>) override { return false; }
  void DropThumbarClickHandlers() override {}
  bool SetThumbnailRegion(const gfx::Rect&) override { return false; }
  bool SetThumbnailText(const std::string&) override { return false; }
  // There is no frame, so content and window rectangles are the same in both directions.
  gfx::Rect ContentBoundsToWindowBounds(const gfx::Rect& bounds) const override { return bounds; }
  gfx::Rect WindowBoundsToContentBounds(const gfx::Rect& bounds) const override { return bounds; }

  // Runs first in either close, before the window answers.
  void set_before_close(std::function<void()> before_close) { before_close_ = std::move(before_close); }
  // Lets a window that refused once agree to a later request.
  void set_on_close(OnClose on_close) { on_close_ = on_close; }

  int close_requests() const { return close_requests_; }
  int immediate_closes() const { return immediate_closes_; }

 private:
  OpenWindowList* const window_list_;
  OnClose on_close_;
  bool visible_;
  bool focused_ = false;
  gfx::Rect bounds_;
  int close_requests_ = 0;
  int immediate_closes_ = 0;
  std::function<void()> before_close_;
};

}  // namespace browser
