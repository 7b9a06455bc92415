#pragma once

// Why an archive could not be opened: what the caller decides on, and the text that says so.

#include <string>

namespace archive {

struct OpenError {
  enum class Kind {
    kNotFound,       // no file at the path: not an archive at all, so nothing is logged
    kCannotOpen,     // a file that cannot be opened for reading (a folder, no permission)
    kDamagedHeader,  // the size or index record is missing, cut short or claims more than the file holds
    kBadIndex,       // the index text is not a JSON object, or it names an entry "." or ".."
  };

  Kind kind;
  // For a log line or a message: names the archive, except for an index that is not a JSON object.
  std::string reason;
};

}  // namespace archive
