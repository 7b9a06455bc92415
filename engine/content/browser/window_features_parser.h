#pragma once

// The features text of window.open ("width=300,height=200,left=10"): the window's position and size.
//
// Features are separated by commas, spaces, tabs or line ends; each is a name, an optional "=" and a value.
// Names are compared without ASCII case: left or screenx, top or screeny, width or innerwidth, height or
// innerheight. A value counts by its leading digits (after an optional sign); a feature whose value has none
// is left out. The last of repeated features wins.

#include <string_view>

#include "engine/content/browser/web_contents_delegate.h"

namespace content {

WindowFeatures ParseWindowFeatures(std::string_view features);

}  // namespace content
