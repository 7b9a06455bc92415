#include "src/browser/test_controls/printing_controls.h"

#include <cstdint>
#include <string>

#include "engine/printing/simulated_printers.h"
#include "src/binding/dictionary.h"
#include "src/binding/module_exports.h"
#include "src/binding/string_map_converter.h"

namespace test_controls {

namespace {

// A printer from {name, displayName, description, status, isDefault, options}; every key is optional.
void AddPrinter(v8::Isolate* isolate, v8::Local<v8::Object> description) {
  binding::Dictionary fields(isolate, description);
  printing::PrinterBasicInfo printer;
  fields.Get("name", &printer.printer_name);
  fields.Get("displayName", &printer.display_name);
  fields.Get("description", &printer.printer_description);
  fields.Get("status", &printer.printer_status);
  fields.Get("isDefault", &printer.is_default);
  fields.Get("options", &printer.options);
  printing::SimulatedPrinters::Get()->Add(printer);
}

void FailPrinterEnumerationAfter(uint32_t count) { printing::SimulatedPrinters::Get()->FailEnumerationAfter(count); }

void ResetPrinters() { printing::SimulatedPrinters::Get()->Reset(); }

}  // namespace

void AddPrintingControls(binding::ModuleExports& members) {
  members.SetMethod("addPrinter", &AddPrinter)
      .SetMethod("failPrinterEnumerationAfter", &FailPrinterEnumerationAfter)
      .SetMethod("resetPrinters", &ResetPrinters);
}

}  // namespace test_controls
