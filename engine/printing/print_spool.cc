/*
 * Keeps submitted jobs in one mutex-guarded list for the process; readers get a full copy, PDFs
 * included, so later adds or clears do not touch it.
 */
#include "engine/printing/print_spool.h"

#include <utility>

namespace printing {

// static
PrintSpool* PrintSpool::Get() {
  static base::NoDestructor<PrintSpool> spool;
  return spool.get();
}

void PrintSpool::Add(SpooledJob job) {
  std::lock_guard<std::mutex> hold(lock_);
  jobs_.push_back(std::move(job));
}

std::vector<SpooledJob> PrintSpool::Snapshot() {
  std::lock_guard<std::mutex> hold(lock_);
  return jobs_;
}

void PrintSpool::Clear() {
  std::lock_guard<std::mutex> hold(lock_);
  jobs_.clear();
}

}  // namespace printing
