#pragma once

// The simulated print system's spool: every job a printer was given, in order, for tests to read. Every member
// may be called from any thread.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/memory/no_destructor.h"

namespace printing {

struct SpooledJob {
  std::string printer_name;
  int copies = 1;
  bool collate = true;
  // 1 grey, 2 colour.
  int color_mode = 2;
  bool landscape = false;
  int dpi_horizontal = 0;
  int dpi_vertical = 0;
  int duplex_mode = 0;
  // Every setting of the job, as JSON text.
  std::string settings_json;
  int page_count = 0;
  // What the printer got: the pages as PDF.
  std::vector<uint8_t> pdf;
};

class PrintSpool {
 public:
  static PrintSpool* Get();

  PrintSpool(const PrintSpool&) = delete;
  PrintSpool& operator=(const PrintSpool&) = delete;

  void Add(SpooledJob job);
  std::vector<SpooledJob> Snapshot();
  void Clear();

 private:
  friend class base::NoDestructor<PrintSpool>;

  PrintSpool() = default;
  ~PrintSpool() = default;

  std::mutex lock_;
  std::vector<SpooledJob> jobs_;
};

}  // namespace printing
