/*
 * Resolves a device name to a printer through a backend made for the one call, so PrintBackend's
 * thread rule applies; a given name must match exactly, and a result carries either a reason or a
 * name.
 */
#include "engine/printing/printer_lookup.h"

#include "engine/base/memory/ref_counted.h"
#include "engine/printing/print_backend.h"

namespace printing {

PrinterLookupResult LookUpPrinter(const std::string& device_name) {
  scoped_refptr<PrintBackend> backend = PrintBackend::CreateInstance(std::string());
  if (device_name.empty()) {
    std::string name = backend->GetDefaultPrinterName();
    if (name.empty()) return {kNoDefaultPrinterReason, std::string()};
    return {std::string(), name};
  }
  PrinterBasicInfo info;
  if (backend->GetPrinterBasicInfo(device_name, &info) != ResultCode::kSuccess) {
    return {kUnknownPrinterReason, std::string()};
  }
  return {std::string(), device_name};
}

}  // namespace printing
