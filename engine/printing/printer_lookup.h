#pragma once

// Which printer a print job goes to: the one named, or the system's default for an empty name. It asks the
// print backend, so it may block: call it on a thread that may.

#include <string>

namespace printing {

struct PrinterLookupResult {
  // Empty when a printer was found.
  std::string failure_reason;
  std::string printer_name;
};

// The reasons a lookup gives.
inline constexpr char kNoDefaultPrinterReason[] = "no default printer";
inline constexpr char kUnknownPrinterReason[] = "no printer of that name";

PrinterLookupResult LookUpPrinter(const std::string& device_name);

}  // namespace printing
