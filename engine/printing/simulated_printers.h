#pragma once

// The printers of the simulated print system, one list for the process, in the order they were added. Tests
// (and the test controls) set it up; print backends read it. Every member may be called from any thread.

#include <cstddef>
#include <limits>
#include <mutex>

#include "engine/base/memory/no_destructor.h"
#include "engine/printing/printer_basic_info.h"

namespace printing {

class SimulatedPrinters {
 public:
  static SimulatedPrinters* Get();

  SimulatedPrinters(const SimulatedPrinters&) = delete;
  SimulatedPrinters& operator=(const SimulatedPrinters&) = delete;

  void Add(const PrinterBasicInfo& printer);
  // No printers, and enumeration succeeds again.
  void Reset();
  // Enumeration lists the first `count` printers, then fails.
  void FailEnumerationAfter(size_t count);

  // What an enumeration gets: the printers, and whether it succeeded.
  bool List(PrinterList& printers);
  PrinterList Snapshot();

 private:
  friend class base::NoDestructor<SimulatedPrinters>;

  SimulatedPrinters() = default;
  ~SimulatedPrinters() = default;

  std::mutex lock_;
  PrinterList printers_;
  size_t fail_after_ = std::numeric_limits<size_t>::max();
};

}  // namespace printing
