#pragma once

// Loads an HTML document into a frame: commits it (contexts released, window cleared), builds its tree in
// document order, and runs each inline script in the main world as its element is complete, so that a
// script sees exactly the elements before it. An exception a script does not catch goes to the frame's
// client as an error message with its text, line and source URL. Sub-resources and child frames come from
// the frame's host; a script with a src is passed over until then.

#include <string_view>

#include "engine/net/url.h"

namespace web {

class Frame;

void LoadHtmlDocument(Frame& frame, const net::Url& url, std::string_view html);

}  // namespace web
