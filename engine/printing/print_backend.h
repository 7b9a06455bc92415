#pragma once

// The system's printers. There is no print system here: the printers are the simulated list
// (simulated_printers.h), which tests fill.
//
//   scoped_refptr<printing::PrintBackend> backend = printing::PrintBackend::CreateInstance(locale);
//   printing::PrinterList printers;
//   if (backend->EnumeratePrinters(printers) != printing::ResultCode::kSuccess) ...  // printers: those listed
//
// Asking a print system can block for long (network printers), so a backend is made and used on a thread that
// may block, never on the main thread; the simulated one checks that in debug builds.

#include <string>

#include "engine/base/memory/ref_counted.h"
#include "engine/printing/printer_basic_info.h"

namespace printing {

enum class ResultCode {
  kSuccess = 0,
  kFailed = 1,
};

class PrintBackend : public base::RefCountedThreadSafe<PrintBackend> {
 public:
  // `locale` is the language that printer names and descriptions are asked for in.
  static scoped_refptr<PrintBackend> CreateInstance(const std::string& locale);

  PrintBackend(const PrintBackend&) = delete;
  PrintBackend& operator=(const PrintBackend&) = delete;

  // Appends every printer; on a failure, those listed before it.
  ResultCode EnumeratePrinters(PrinterList& printers);
  // The default printer's name; empty when there is none.
  std::string GetDefaultPrinterName();
  // The printer of that name; kFailed, with `info` untouched, when there is none.
  ResultCode GetPrinterBasicInfo(const std::string& printer_name, PrinterBasicInfo* info);

  // The printer's default resolution in dots per inch (both directions); 0 for a printer there is not.
  int32_t GetDefaultResolution(const std::string& printer_name);

  const std::string& locale() const { return locale_; }

 private:
  friend class base::RefCountedThreadSafe<PrintBackend>;

  explicit PrintBackend(const std::string& locale);
  ~PrintBackend();

  const std::string locale_;
};

}  // namespace printing
