#pragma once

// The kind of a page, fixed when its script object is made.

#include <cstdint>

namespace api {

enum class PageType : int32_t {
  kBackgroundPage = 0,
  kWindow = 1,
  kBrowserView = 2,
  // An engine page owned by someone else, adopted by a script object.
  kRemote = 3,
  kWebView = 4,
  kOffscreen = 5,
};

}  // namespace api
