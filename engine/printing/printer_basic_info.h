#pragma once

// One printer as the print backend lists it.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace printing {

struct PrinterBasicInfo {
  std::string printer_name;
  std::string display_name;
  std::string printer_description;
  int32_t printer_status = 0;
  // The system's default printer.
  bool is_default = false;
  std::map<std::string, std::string> options;
  // The resolution it prints at unless asked for another, in dots per inch.
  int32_t default_dpi = 300;

  friend bool operator==(const PrinterBasicInfo&, const PrinterBasicInfo&) = default;
};

using PrinterList = std::vector<PrinterBasicInfo>;

}  // namespace printing
