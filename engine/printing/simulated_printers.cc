/*
 * Holds the printer list behind a mutex, with a count after which enumeration is made to fail.
 * List obeys that count, while Snapshot ignores it and copies the whole list.
 */
#include "engine/printing/simulated_printers.h"

#include <algorithm>

namespace printing {

// static
SimulatedPrinters* SimulatedPrinters::Get() {
  static base::NoDestructor<SimulatedPrinters> printers;
  return printers.get();
}

void SimulatedPrinters::Add(const PrinterBasicInfo& printer) {
  std::lock_guard<std::mutex> hold(lock_);
  printers_.push_back(printer);
}

void SimulatedPrinters::Reset() {
  std::lock_guard<std::mutex> hold(lock_);
  printers_.clear();
  fail_after_ = std::numeric_limits<size_t>::max();
}

void SimulatedPrinters::FailEnumerationAfter(size_t count) {
  std::lock_guard<std::mutex> hold(lock_);
  fail_after_ = count;
}

bool SimulatedPrinters::List(PrinterList& printers) {
  std::lock_guard<std::mutex> hold(lock_);
  const size_t count = std::min(fail_after_, printers_.size());
  printers.insert(printers.end(), printers_.begin(), printers_.begin() + count);
  // With three printers and a count of 2, two are appended and the result is false; a count of 3
  // or more succeeds.
  return fail_after_ >= printers_.size();
}

PrinterList SimulatedPrinters::Snapshot() {
  std::lock_guard<std::mutex> hold(lock_);
  return printers_;
}

}  // namespace printing
