/*
 * Turns arguments into Windows command-line text and back. Both directions count a run of
 * backslashes first and let the next character decide its meaning: before a quote the run is
 * doubled in writing and halved in reading, elsewhere it stands as it is. The program at the front
 * is read by a simpler rule without escapes, so the quoting here is meant for the arguments after
 * it.
 */
#include "src/browser/app/windows_command_line.h"

namespace browser {

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

}  // namespace

std::u16string QuoteWindowsArgument(const std::u16string& argument) {
  std::u16string quoted = u"\"";
  size_t backslashes = 0;
  for (char16_t c : argument) {
    if (c == u'\\') {
      ++backslashes;
      continue;
    }
    if (c == u'"') {
      // For a\"b one backslash stands before the quote, so 2 * 1 + 1 = 3 are written; reading
      // halves 3 to one and takes the odd one as the quote's escape.
      quoted.append(backslashes * 2 + 1, u'\\');
    } else {
      quoted.append(backslashes, u'\\');
    }
    backslashes = 0;
    quoted += c;
  }
  // Before the closing quote every backslash is doubled.
  quoted.append(backslashes * 2, u'\\');
  quoted += u'"';
  return quoted;
}

std::u16string QuoteWindowsArgumentIfNeeded(const std::u16string& argument) {
  // Backslashes alone need no quoting: with no quote after them they are read literally.
  if (!argument.empty() && argument.find_first_of(u" \t\"") == std::u16string::npos) return argument;
  return QuoteWindowsArgument(argument);
}

std::vector<std::u16string> SplitWindowsCommandLine(const std::u16string& command_line) {
  std::vector<std::u16string> parts;
  size_t i = 0;
  const size_t size = command_line.size();
  while (i < size && IsBlank(command_line[i])) ++i;
  if (i == size) return parts;
  // The program: no escapes.
  std::u16string program;
  if (command_line[i] == u'"') {
    size_t close = command_line.find(u'"', i + 1);
    program = command_line.substr(i + 1, close == std::u16string::npos ? std::u16string::npos : close - i - 1);
    i = close == std::u16string::npos ? size : close + 1;
  } else {
    while (i < size && !IsBlank(command_line[i])) program += command_line[i++];
  }
  parts.push_back(program);

  while (true) {
    while (i < size && IsBlank(command_line[i])) ++i;
    if (i == size) break;
    std::u16string argument;
    bool in_quotes = false;
    while (i < size && (in_quotes || !IsBlank(command_line[i]))) {
      size_t backslashes = 0;
      while (i < size && command_line[i] == u'\\') {
        ++backslashes;
        ++i;
      }
      if (i < size && command_line[i] == u'"') {
        argument.append(backslashes / 2, u'\\');
        if (backslashes % 2) {
          argument += u'"';
        } else {
          in_quotes = !in_quotes;
        }
        ++i;
      } else {
        argument.append(backslashes, u'\\');
        // The run of backslashes may have stopped at a blank, which outside quotes ends the
        // argument.
        if (i < size && (in_quotes || !IsBlank(command_line[i]))) argument += command_line[i++];
      }
    }
    // A bare pair of quotes also gets here and gives an empty argument.
    parts.push_back(argument);
  }
  return parts;
}

}  // namespace browser
