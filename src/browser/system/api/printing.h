#pragma once

// The printing module: the system's printers, listed on the thread pool through the engine's print backend
// (engine/printing/print_backend.h) and handed to the script as a promise of plain objects. No state between
// calls; the promise always resolves (a failed enumeration with the printers listed before the failure).

#include <v8.h>

namespace api {

inline constexpr char kGetPrinterListExport[] = "getPrinterListAsync";

// Keys of a printer object.
inline constexpr char kPrinterNameKey[] = "name";
inline constexpr char kPrinterDisplayNameKey[] = "displayName";
inline constexpr char kPrinterDescriptionKey[] = "description";
inline constexpr char kPrinterStatusKey[] = "status";
inline constexpr char kPrinterIsDefaultKey[] = "isDefault";
inline constexpr char kPrinterOptionsKey[] = "options";

// Logged (informational) when the backend fails to enumerate.
inline constexpr char kEnumerationFailedLog[] = "Could not enumerate printers";

void InitializePrintingModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                              v8::Local<v8::Context> context, void* priv);

}  // namespace api
