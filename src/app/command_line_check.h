#pragma once

// The check that the main-process road runs on the command line before starting the engine.

#include <string>
#include <vector>

namespace app {

// False when an argument that looks like a URL (a scheme of at least two characters, starting with a letter
// and without white space, then a colon) is followed by anything other than "--". Such an argument must be
// the last one, so that a URL handed to the application by the desktop cannot smuggle switches in behind it.
// "--" ends the check: what follows it is never examined. A drive-letter path ("C:\x") is not URL-like.
// Letters and white space are those of the process's global locale (by default ASCII letters and " \t\n\v\f\r").
bool CheckCommandLineArguments(const std::vector<std::u16string>& arguments);

}  // namespace app
