#pragma once

// Command lines as Windows reads them: the program first (up to the closing quote when it starts with one,
// else up to the first blank), then arguments split at blanks, where double quotes group and a backslash
// escapes a quote (2n backslashes before a quote give n and open or close; 2n + 1 give n and a literal quote).
// QuoteWindowsArgument writes an argument so that the splitting gives it back unchanged.

#include <string>
#include <vector>

namespace browser {

// Always quoted.
std::u16string QuoteWindowsArgument(const std::u16string& argument);
// Quoted only when it holds a blank or a quote, or is empty.
std::u16string QuoteWindowsArgumentIfNeeded(const std::u16string& argument);
// The program, then the arguments.
std::vector<std::u16string> SplitWindowsCommandLine(const std::u16string& command_line);

}  // namespace browser
