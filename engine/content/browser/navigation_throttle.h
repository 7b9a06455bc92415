#pragma once

// A check that a navigation passes before its request starts and again before each redirect is followed.
// The browser client makes the throttles of each navigation (ContentBrowserClient::CreateThrottlesForNavigation);
// they are asked in that order, and the first that cancels ends the navigation with net::ERR_ABORTED, not
// committed.

namespace content {

class NavigationHandle;

class NavigationThrottle {
 public:
  enum ThrottleAction { PROCEED = 0, CANCEL = 2 };

  explicit NavigationThrottle(NavigationHandle* navigation_handle) : navigation_handle_(navigation_handle) {}
  NavigationThrottle(const NavigationThrottle&) = delete;
  NavigationThrottle& operator=(const NavigationThrottle&) = delete;
  virtual ~NavigationThrottle() = default;

  virtual ThrottleAction WillStartRequest() { return PROCEED; }
  // The handle's URL is already the redirect's target.
  virtual ThrottleAction WillRedirectRequest() { return PROCEED; }
  virtual const char* GetNameForLogging() = 0;

  NavigationHandle* navigation_handle() const { return navigation_handle_; }

 private:
  NavigationHandle* const navigation_handle_;
};

}  // namespace content
