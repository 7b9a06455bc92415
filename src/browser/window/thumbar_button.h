#pragma once

// One button of a window's thumbnail toolbar as the script layer hands it to the native window: the platform
// window class turns the flag words into the system's button flags and runs the click when the user presses it.

#include <string>
#include <vector>

#include "engine/base/functional/callback.h"
#include "engine/win/win_types.h"

namespace browser {

struct ThumbarButton {
  std::string tooltip;
  // The button's image, owned by the image it was made from (the caller keeps that alive).
  win::HICON icon = nullptr;
  // Any of "enabled", "disabled", "dismissonclick", "nobackground", "hidden", "noninteractive"; other words
  // are ignored.
  std::vector<std::string> flags;
  // Null: nothing runs on a click.
  base::RepeatingClosure click;
};

}  // namespace browser
