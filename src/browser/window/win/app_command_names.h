#pragma once

// The names of the Windows application commands (keyboard media keys, a mouse's back and forward buttons) as
// windows report them.

#include <string_view>

namespace browser {

// Codes 1 to 53 each have their own name; any other code has the name "unknown".
std::string_view AppCommandName(int command);

}  // namespace browser
