/*
 * Gives scripts the list of printers through a promise. GetPrinterListAsync makes the promise and
 * reads the locale, ListPrinters does the slow work on a pool thread, and ResolvePrinterList takes
 * the result back to settle the promise, with the converter shaping each printer into a script
 * object.
 */
#include "src/browser/system/api/printing.h"

#include <string>

#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/task/thread_pool.h"
#include "engine/printing/print_backend.h"
#include "src/binding/dictionary.h"
#include "src/binding/module_exports.h"
#include "src/binding/promise.h"
#include "src/binding/string_map_converter.h"
#include "src/browser/browser_process_object.h"

namespace binding {

// Needed only towards scripts, so there is no FromScript; it builds script objects and so must run
// where the isolate may be used, not in the pool task.
template <>
struct Converter<printing::PrinterBasicInfo> {
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, const printing::PrinterBasicInfo& printer) {
    Dictionary object = Dictionary::CreateEmpty(isolate);
    object.Set(api::kPrinterNameKey, printer.printer_name);
    object.Set(api::kPrinterDisplayNameKey, printer.display_name);
    object.Set(api::kPrinterDescriptionKey, printer.printer_description);
    object.Set(api::kPrinterStatusKey, printer.printer_status);
    object.Set(api::kPrinterIsDefaultKey, printer.is_default);
    object.Set(api::kPrinterOptionsKey, printer.options);
    return object.GetHandle();
  }
};

}  // namespace binding

namespace api {

namespace {

printing::PrinterList ListPrinters(const std::string& locale) {
  printing::PrinterList printers;
  scoped_refptr<printing::PrintBackend> backend = printing::PrintBackend::CreateInstance(locale);
  // A failure is only logged: the list goes back as it stands, possibly empty, so scripts see a
  // resolved promise and not a rejection.
  if (backend->EnumeratePrinters(printers) != printing::ResultCode::kSuccess) LOG(INFO) << kEnumerationFailedLog;
  return printers;
}

// Runs as the reply, back on the sequence that posted the task, since the promise belongs to the
// isolate's thread.
void ResolvePrinterList(binding::Promise<printing::PrinterList> promise, printing::PrinterList printers) {
  promise.Resolve(printers);
}

v8::Local<v8::Promise> GetPrinterListAsync(v8::Isolate* isolate) {
  binding::Promise<printing::PrinterList> promise(isolate);
  // Taken before the promise is moved into the reply below, after which the local one can no
  // longer give it.
  v8::Local<v8::Promise> handle = promise.GetHandle();
  browser::BrowserProcessObject* process_object = browser::BrowserProcessObject::Get();
  // Read here and copied into the task, so the pool thread never touches the root object. Without
  // a root object an empty locale is passed.
  const std::string locale = process_object ? process_object->GetApplicationLocale() : std::string();
  // Enumeration may block on the print system: never on the main thread.
  base::ThreadPool::PostTaskAndReplyWithResult({base::MayBlock()}, base::BindOnce(&ListPrinters, locale),
                                               base::BindOnce(&ResolvePrinterList, std::move(promise)));
  return handle;
}

}  // namespace

void InitializePrintingModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> /*module*/,
                              v8::Local<v8::Context> context, void* /*priv*/) {
  binding::ModuleExports(exports, context).SetMethod(kGetPrinterListExport, &GetPrinterListAsync);
}

}  // namespace api
