/*
 * Lets a script set up the simulated print system and read back what was printed. Printers and
 * enumeration failures go into the SimulatedPrinters singleton, while jobs come out of the
 * separate PrintSpool singleton, so resetPrinters and clearPrintJobs each make a call on one of
 * the two. Both singletons outlive a single call, so a test that needs a known start calls both.
 */
#include "src/browser/test_controls/printing_controls.h"

#include <node_buffer.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/values/json_reader.h"
#include "engine/printing/print_spool.h"
#include "engine/printing/simulated_printers.h"
#include "src/binding/dictionary.h"
#include "src/binding/module_exports.h"
#include "src/binding/string_map_converter.h"
#include "src/binding/value_converter.h"

namespace test_controls {

namespace {

// A printer from {name, displayName, description, status, isDefault, options, dpi}; every key is optional.
void AddPrinter(v8::Isolate* isolate, v8::Local<v8::Object> description) {
  binding::Dictionary fields(isolate, description);
  // The results of the reads below are ignored, so a missing key does not stop the later ones and
  // the printer is added even from an empty object.
  printing::PrinterBasicInfo printer;
  fields.Get("name", &printer.printer_name);
  fields.Get("displayName", &printer.display_name);
  fields.Get("description", &printer.printer_description);
  fields.Get("status", &printer.printer_status);
  fields.Get("isDefault", &printer.is_default);
  fields.Get("options", &printer.options);
  fields.Get("dpi", &printer.default_dpi);
  printing::SimulatedPrinters::Get()->Add(printer);
}

void FailPrinterEnumerationAfter(uint32_t count) { printing::SimulatedPrinters::Get()->FailEnumerationAfter(count); }

void ResetPrinters() { printing::SimulatedPrinters::Get()->Reset(); }

// The jobs printers got, in order: {printer, copies, collate, color, landscape, dpi: [h, v], duplex, pages,
// settings (the job's settings), pdf (a Buffer)}.
v8::Local<v8::Value> GetPrintJobs(v8::Isolate* isolate) {
  // The vector belongs to this call, so everything handed to the script has to be converted or
  // copied before it returns.
  std::vector<printing::SpooledJob> jobs = printing::PrintSpool::Get()->Snapshot();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> list = v8::Array::New(isolate, static_cast<int>(jobs.size()));
  for (size_t i = 0; i < jobs.size(); ++i) {
    const printing::SpooledJob& job = jobs[i];
    binding::Dictionary entry = binding::Dictionary::CreateEmpty(isolate);
    entry.Set("printer", job.printer_name);
    entry.Set("copies", job.copies);
    entry.Set("collate", job.collate);
    entry.Set("color", job.color_mode);
    entry.Set("landscape", job.landscape);
    // Horizontal comes first: a job of 600 by 300 dpi gives [600, 300].
    entry.Set("dpi", std::vector<int32_t>{job.dpi_horizontal, job.dpi_vertical});
    entry.Set("duplex", job.duplex_mode);
    entry.Set("pages", job.page_count);
    // The job carries its settings as JSON text; when that does not parse, the entry simply has no
    // settings key.
    std::optional<base::Value> settings = base::JSONReader::Read(job.settings_json);
    if (settings) entry.Set("settings", *settings);
    v8::Local<v8::Object> pdf;
    // The bytes are copied because the job's own are freed with the vector on return. If no buffer
    // can be made, the entry goes without pdf.
    if (node::Buffer::Copy(isolate, reinterpret_cast<const char*>(job.pdf.data()), job.pdf.size()).ToLocal(&pdf)) {
      entry.Set("pdf", v8::Local<v8::Value>(pdf));
    }
    list->Set(context, static_cast<uint32_t>(i), entry.GetHandle()).Check();
  }
  return list;
}

void ClearPrintJobs() { printing::PrintSpool::Get()->Clear(); }

}  // namespace

void AddPrintingControls(binding::ModuleExports& members) {
  members.SetMethod("addPrinter", &AddPrinter)
      .SetMethod("failPrinterEnumerationAfter", &FailPrinterEnumerationAfter)
      .SetMethod("resetPrinters", &ResetPrinters)
      .SetMethod("printJobs", &GetPrintJobs)
      .SetMethod("clearPrintJobs", &ClearPrintJobs);
}

}  // namespace test_controls
