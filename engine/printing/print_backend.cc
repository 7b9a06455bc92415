/*
 * Answers printer queries from the process-wide simulated list; the backend's own state is just
 * the locale, which no query uses. Enumeration goes through List, which can fail part way, while
 * lookups by name or default flag search a Snapshot copy, so a failure set up for enumeration does
 * not reach them. Queries assert in debug builds that they are off the main thread.
 */
#include "engine/printing/print_backend.h"

#include <algorithm>

#include "engine/base/logging.h"
#include "engine/base/task/main_thread.h"
#include "engine/printing/simulated_printers.h"

namespace printing {

// static
scoped_refptr<PrintBackend> PrintBackend::CreateInstance(const std::string& locale) {
  DCHECK(!base::IsOnMainThread()) << "the print backend may block: use it on the thread pool";
  return base::WrapRefCounted(new PrintBackend(locale));
}

PrintBackend::PrintBackend(const std::string& locale) : locale_(locale) {}
PrintBackend::~PrintBackend() = default;

ResultCode PrintBackend::EnumeratePrinters(PrinterList& printers) {
  DCHECK(!base::IsOnMainThread()) << "the print backend may block: use it on the thread pool";
  return SimulatedPrinters::Get()->List(printers) ? ResultCode::kSuccess : ResultCode::kFailed;
}

std::string PrintBackend::GetDefaultPrinterName() {
  DCHECK(!base::IsOnMainThread()) << "the print backend may block: use it on the thread pool";
  PrinterList printers = SimulatedPrinters::Get()->Snapshot();
  // The first flagged printer wins if several are.
  auto found = std::find_if(printers.begin(), printers.end(), [](const PrinterBasicInfo& p) { return p.is_default; });
  return found == printers.end() ? std::string() : found->printer_name;
}

ResultCode PrintBackend::GetPrinterBasicInfo(const std::string& printer_name, PrinterBasicInfo* info) {
  DCHECK(!base::IsOnMainThread()) << "the print backend may block: use it on the thread pool";
  PrinterList printers = SimulatedPrinters::Get()->Snapshot();
  auto found = std::find_if(printers.begin(), printers.end(),
                            [&](const PrinterBasicInfo& p) { return p.printer_name == printer_name; });
  if (found == printers.end()) return ResultCode::kFailed;
  *info = *found;
  return ResultCode::kSuccess;
}

int32_t PrintBackend::GetDefaultResolution(const std::string& printer_name) {
  PrinterBasicInfo info;
  // The lookup must succeed before the resolution is read: a fresh PrinterBasicInfo says 300, and
  // a missing printer has to give 0.
  return GetPrinterBasicInfo(printer_name, &info) == ResultCode::kSuccess ? info.default_dpi : 0;
}

}  // namespace printing
