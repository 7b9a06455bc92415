// Printing a page: to a printer of the print system with settings from an options object, or to PDF bytes.
// The engine's print manager on the page does the work; the printer is looked up on the worker pool, since the
// print system may block.
//
// Every request is answered once: a print callback gets (false, reason) when its page goes or has no print
// manager, and a PDF promise is rejected then; the answers reach scripts from tasks of their own, never from
// inside the page's teardown.

#include <node_buffer.h>

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/memory/ref_counted_memory.h"
#include "engine/base/strings/utf_string_conversions.h"
#include "engine/base/task/task_runner.h"
#include "engine/base/task/thread_pool.h"
#include "engine/content/browser/render_frame_host.h"
#include "engine/printing/browser/print_manager.h"
#include "engine/printing/print_backend.h"
#include "engine/printing/print_settings_names.h"
#include "engine/printing/printer_lookup.h"
#include "src/binding/closure_converter.h"
#include "src/binding/dictionary.h"
#include "src/binding/lookup_enum_by_name.h"
#include "src/binding/promise.h"
#include "src/binding/value_converter.h"
#include "src/browser/page/api/web_page.h"
#include "src/browser/page/api/web_page_print_names.h"

namespace api {
namespace {

// PDF bytes as a Buffer of their own.
struct PdfBytes {
  // May be null, which the converter below turns into an empty Buffer.
  scoped_refptr<base::RefCountedBytes> bytes;
};

}  // namespace
}  // namespace api

namespace binding {

// Promise<PdfBytes> needs this specialization to hand its result to script. It has to stand in the
// binding namespace and ahead of the code that resolves such a promise, which is why namespace api
// is closed and reopened around it.
template <>
struct Converter<api::PdfBytes> {
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, const api::PdfBytes& pdf) {
    v8::Local<v8::Object> buffer;
    // Null bytes become a valid pointer with size 0, so the copy below has no null pointer to deal
    // with.
    const char* data = pdf.bytes ? reinterpret_cast<const char*>(pdf.bytes->front()) : "";
    const size_t size = pdf.bytes ? pdf.bytes->size() : 0;
    // Copying gives the Buffer its own memory, so the reference-counted bytes can be released once
    // the promise is settled. If the Buffer cannot be created, an empty handle is returned.
    if (!node::Buffer::Copy(isolate, data, size).ToLocal(&buffer)) return {};
    return buffer;
  }
};

}  // namespace binding

namespace api {
namespace {

using PrintCallback = base::RepeatingCallback<void(bool, const std::string&)>;

// Ordered by name, not by number; the assertion below stops the build when an entry is added out
// of order. ReadPrintSettings relies on two of the numbers: 0 as its default and 3 to decide
// whether custom margins are read.
constexpr std::array<binding::EnumNameEntry, 4> kMarginTypes{{
    binding::EnumName("custom", 3),
    binding::EnumName("default", 0),
    binding::EnumName("none", 1),
    binding::EnumName("printableArea", 2),
}};
static_assert(binding::IsSortedByName(kMarginTypes));

// Sorted by name like the margin table. The 0 of simplex is also the value ReadPrintSettings
// starts from.
constexpr std::array<binding::EnumNameEntry, 3> kDuplexModes{{
    binding::EnumName("longEdge", 1),
    binding::EnumName("shortEdge", 2),
    binding::EnumName("simplex", 0),
}};
static_assert(binding::IsSortedByName(kDuplexModes));

// Used for an axis missing from a given dpi object: {horizontal: 300} results in 300 by 72. When
// script gives no dpi object at all, the printer's own default is used instead.
constexpr int32_t kDefaultResolution = 72;

// The printer lookup's answer, with the printer's default resolution when it was asked for.
struct PrinterChoice {
  // An empty failure_reason means that a printer was found and printer_name can be used.
  printing::PrinterLookupResult lookup;
  // Stays 0 when the lookup failed or when the settings already carry a resolution.
  int32_t default_dpi = 0;
};

// Runs on a worker thread, so it takes and returns plain values and touches neither the page nor
// script. The second query to the print system is made only for a printer that was found and only
// when script gave no resolution.
PrinterChoice ChoosePrinter(const std::string& device_name, bool needs_default_resolution) {
  PrinterChoice choice{printing::LookUpPrinter(device_name)};
  if (choice.lookup.failure_reason.empty() && needs_default_resolution) {
    choice.default_dpi =
        printing::PrintBackend::CreateInstance(std::string())->GetDefaultResolution(choice.lookup.printer_name);
  }
  return choice;
}

// Runs the script's callback, when there is one, from a task of its own.
void AnswerPrint(const PrintCallback& callback, bool success, const std::string& reason) {
  // The callback is optional in Print; without one the outcome is dropped.
  if (!callback) return;
  base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(
      base::BindOnce([](PrintCallback callback, bool success, std::string reason) { callback.Run(success, reason); },
                     callback, success, reason));
}

// Turns the script's options into the print manager's settings. Each simple option is read into a
// variable that already holds its default, so an absent option still produces a setting. Page
// ranges, media size and resolution differ: they get a key only when given. The device name is
// returned separately, because the final name is known only after the lookup.
base::Value::Dict ReadPrintSettings(v8::Isolate* isolate, binding::Dictionary& options, std::string* device_name) {
  base::Value::Dict settings;
  bool silent = false;
  options.Get(page_print::kSilentOption, &silent);
  settings.Set(page_print::kSilentOption, silent);

  bool print_background = false;
  options.Get(page_print::kPrintBackgroundOption, &print_background);
  settings.Set(printing::kSettingShouldPrintBackgrounds, print_background);

  int32_t margin_type = 0;
  binding::Dictionary margins;
  if (options.Get(page_print::kMarginsOption, &margins)) {
    v8::Local<v8::Value> type;
    if (margins.Get(page_print::kMarginTypeKey, &type))
      binding::LookupEnumByName(isolate, type, kMarginTypes, &margin_type);
  }
  settings.Set(printing::kSettingMarginsType, margin_type);
  // Only "custom" maps to 3, and margin_type can reach 3 only after the margins object was read,
  // so margins is filled here. A side that is not given counts as 0.
  if (margin_type == 3) {
    int32_t top = 0, bottom = 0, left = 0, right = 0;
    margins.Get(page_print::kMarginTopKey, &top);
    margins.Get(page_print::kMarginBottomKey, &bottom);
    margins.Get(page_print::kMarginLeftKey, &left);
    margins.Get(page_print::kMarginRightKey, &right);
    base::Value::Dict custom;
    custom.Set(printing::kSettingMarginTop, top);
    custom.Set(printing::kSettingMarginBottom, bottom);
    custom.Set(printing::kSettingMarginLeft, left);
    custom.Set(printing::kSettingMarginRight, right);
    settings.Set(printing::kSettingMarginsCustom, std::move(custom));
  }

  bool color = true;
  options.Get(page_print::kColorOption, &color);
  // The setting is a number, not a flag: false becomes 1 and true becomes 2.
  settings.Set(printing::kSettingColor, 1 + static_cast<int>(color));

  bool landscape = false;
  options.Get(page_print::kLandscapeOption, &landscape);
  settings.Set(printing::kSettingLandscape, landscape);

  std::u16string device;
  // Left untouched when the option is absent, so the lookup then receives the caller's initial
  // empty name.
  if (options.Get(page_print::kDeviceNameOption, &device)) *device_name = base::UTF16ToUTF8(device);

  int32_t scale_factor = 100;
  options.Get(page_print::kScaleFactorOption, &scale_factor);
  settings.Set(printing::kSettingScaleFactor, scale_factor);

  int32_t pages_per_sheet = 1;
  options.Get(page_print::kPagesPerSheetOption, &pages_per_sheet);
  settings.Set(printing::kSettingPagesPerSheet, pages_per_sheet);

  bool collate = true;
  options.Get(page_print::kCollateOption, &collate);
  settings.Set(printing::kSettingCollate, collate);

  int32_t copies = 1;
  options.Get(page_print::kCopiesOption, &copies);
  settings.Set(printing::kSettingCopies, copies);

  std::string header, footer;
  options.Get(page_print::kHeaderOption, &header);
  options.Get(page_print::kFooterOption, &footer);
  // One text is enough to switch both on: with a header but no footer, the footer is set as an
  // empty text.
  const bool header_footer = !header.empty() || !footer.empty();
  settings.Set(printing::kSettingHeaderFooterEnabled, header_footer);
  if (header_footer) {
    settings.Set(printing::kSettingHeaderText, header);
    settings.Set(printing::kSettingFooterText, footer);
  }
  settings.Set(printing::kSettingPrinterType, printing::kLocalPrinterType);
  settings.Set(printing::kSettingPreviewModifiable, false);
  settings.Set(printing::kSettingShouldPrintSelectionOnly, false);

  // An array of objects; the list converter's handle scope would not keep the elements, so they are read here.
  v8::Local<v8::Value> ranges;
  // A value that is not an array is ignored, and no page range is set.
  if (options.Get(page_print::kPageRangesOption, &ranges) && ranges->IsArray()) {
    v8::Local<v8::Array> array = ranges.As<v8::Array>();
    v8::Local<v8::Context> context = isolate->GetCurrentContext();
    base::Value::List list;
    bool all_objects = true;
    for (uint32_t i = 0; i < array->Length() && all_objects; ++i) {
      v8::Local<v8::Value> element;
      // An element that cannot be read or is not an object ends the loop and discards the whole
      // list, including ranges already gathered. An object that lacks "from" or "to" is milder:
      // only that entry is skipped.
      all_objects = array->Get(context, i).ToLocal(&element) && element->IsObject();
      if (!all_objects) break;
      binding::Dictionary range(isolate, element.As<v8::Object>());
      int32_t start = 0, end = 0;
      if (!range.Get(page_print::kPageRangeStartKey, &start) || !range.Get(page_print::kPageRangeEndKey, &end))
        continue;
      base::Value::Dict entry;
      // Script counts pages from 0 and the print settings count from 1, so {from: 0, to: 2}
      // becomes 1 to 3, the first three pages.
      entry.Set(printing::kSettingPageRangeFrom, start + 1);
      entry.Set(printing::kSettingPageRangeTo, end + 1);
      list.Append(std::move(entry));
    }
    // An empty list sets no key, so an empty array has the same effect as leaving the option out.
    if (all_objects && !list.empty()) settings.Set(printing::kSettingPageRange, std::move(list));
  }

  // Starts as simplex, which stays when the option is absent.
  int32_t duplex = 0;
  v8::Local<v8::Value> duplex_value;
  if (options.Get(page_print::kDuplexModeOption, &duplex_value)) {
    binding::LookupEnumByName(isolate, duplex_value, kDuplexModes, &duplex);
  }
  settings.Set(printing::kSettingDuplexMode, duplex);

  base::Value media_size;
  // Passed on in whatever form script gave it; its shape is not checked here.
  if (options.Get(page_print::kMediaSizeOption, &media_size))
    settings.Set(printing::kSettingMediaSize, std::move(media_size));

  binding::Dictionary resolution;
  // Both keys are set together or not at all, and later code relies on that by testing only the
  // horizontal one. Even an empty object sets both, at 72, and so keeps the printer's default from
  // being asked for.
  if (options.Get(page_print::kResolutionOption, &resolution)) {
    int32_t horizontal = kDefaultResolution, vertical = kDefaultResolution;
    resolution.Get(page_print::kHorizontalResolutionKey, &horizontal);
    resolution.Get(page_print::kVerticalResolutionKey, &vertical);
    settings.Set(printing::kSettingDpiHorizontal, horizontal);
    settings.Set(printing::kSettingDpiVertical, vertical);
  }
  return settings;
}

// Second half of Print, run with the lookup's answer. Time has passed since the call, so the page
// is checked anew through its weak pointer.
void ContinuePrint(base::WeakPtr<WebPage> page, base::Value::Dict settings, PrintCallback callback,
                   PrinterChoice choice) {
  content::WebContents* web_contents = page ? page->web_contents() : nullptr;
  // Tested ahead of the lookup's result, so a page that has gone is reported as closed even when
  // the printer was not found either.
  if (!web_contents) return AnswerPrint(callback, false, page_print::kPageClosedReason);
  if (!choice.lookup.failure_reason.empty()) return AnswerPrint(callback, false, choice.lookup.failure_reason);
  // The name comes from the lookup and not from the options, so it is set even when script named
  // no device.
  settings.Set(printing::kSettingDeviceName, choice.lookup.printer_name);
  // The same test as in Print, on the same settings, so default_dpi was requested in exactly the
  // cases where it is used here.
  if (!settings.contains(printing::kSettingDpiHorizontal)) {
    settings.Set(printing::kSettingDpiHorizontal, choice.default_dpi);
    settings.Set(printing::kSettingDpiVertical, choice.default_dpi);
  }
  printing::PrintManager* manager = printing::PrintManager::FromWebContents(web_contents);
  if (!manager) return AnswerPrint(callback, false, page_print::kNoPrintManagerMessage);
  // The settings are moved into the print job, while the callback is copied into the completion.
  // That completion goes through AnswerPrint, so script is not run from inside the print manager.
  manager->PrintNow(printing::PrintManager::GetFrameToPrint(web_contents), std::move(settings),
                    base::BindOnce([](PrintCallback callback, bool success,
                                      std::string reason) { AnswerPrint(callback, success, reason); },
                                   callback));
}

// Final step of PrintToPdf. Bytes are handed over only for a success on a page that still has its
// contents; any other result is turned into text and rejects the promise.
void SettlePdf(base::WeakPtr<WebPage> page, binding::Promise<PdfBytes> promise, printing::PrintResult result,
               scoped_refptr<base::RefCountedBytes> bytes) {
  // A PDF finished just before its page went is not handed out after the page has gone.
  if (!page || !page->web_contents()) result = printing::PrintResult::kPageGone;
  if (result == printing::PrintResult::kSuccess) {
    promise.Resolve(PdfBytes{std::move(bytes)});
    return;
  }
  promise.RejectWithErrorMessage(std::string(page_print::kPdfFailedPrefix) + printing::PrintResultText(result));
}

// The print manager's answer, settled from a task of its own.
void OnPdfPrinted(base::WeakPtr<WebPage> page, binding::Promise<PdfBytes> promise, printing::PrintResult result,
                  scoped_refptr<base::RefCountedBytes> bytes) {
  // The page travels on as a weak pointer, so SettlePdf judges whether it still exists when the
  // task runs, not when the print manager answered.
  base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(
      base::BindOnce(&SettlePdf, std::move(page), std::move(promise), result, std::move(bytes)));
}

}  // namespace

// Reads the arguments and settings while script is still on the stack, has the printer looked up
// on the thread pool, and goes on in ContinuePrint. Wrong arguments throw at once; later failures
// reach script only through the callback.
void WebPage::Print(binding::CallArguments* args) {
  v8::Isolate* isolate = args->isolate();
  binding::Dictionary options = binding::Dictionary::CreateEmpty(isolate);
  PrintCallback callback;
  if (args->Length() >= 1) {
    v8::Local<v8::Value> first = args->Argument(0);
    // Options may be left out, but a given first argument has to be an object; passing null or
    // undefined throws.
    if (!first->IsObject()) return args->ThrowErrorMessage(page_print::kOptionsNotObjectMessage);
    options = binding::Dictionary(isolate, first.As<v8::Object>());
  }
  if (args->Length() == 2 && !binding::ConvertFromScript(isolate, args->Argument(1), &callback)) {
    return args->ThrowErrorMessage(page_print::kCallbackNotFunctionMessage);
  }
  std::string device_name;
  base::Value::Dict settings = ReadPrintSettings(isolate, options, &device_name);
  // Worked out before the settings are moved into the reply below, after which they could no
  // longer be asked.
  const bool needs_default_resolution = !settings.contains(printing::kSettingDpiHorizontal);
  base::ThreadPool::PostTaskAndReplyWithResult(
      {base::MayBlock()}, base::BindOnce(&ChoosePrinter, device_name, needs_default_resolution),
      base::BindOnce(&ContinuePrint, GetWeakPtr(), std::move(settings), std::move(callback)));
}

// Unlike Print, this needs no printer lookup: options are read, validated and passed to the print
// manager within the call. Invalid parameters and a missing manager reject the returned promise
// instead of throwing.
v8::Local<v8::Promise> WebPage::PrintToPdf(v8::Isolate* isolate, const base::Value& options) {
  binding::Promise<PdfBytes> promise(isolate);
  // The promise is moved into the completion at the end, so its handle is taken first.
  v8::Local<v8::Promise> handle = promise.GetHandle();
  // Static, so that the reference below has something lasting to bind to. Options that are not a
  // dictionary are treated as having no entries.
  static const base::Value::Dict kNoOptions;
  const base::Value::Dict& dict = options.is_dict() ? options.GetDict() : kNoOptions;

  const std::optional<int> document_cookie = dict.FindInt(printing::kSettingDocumentCookie);
  printing::PrintToPdfRequest request;
  // The Find calls give no value for a key that is absent or of another type, so the request keeps
  // "not given" apart from false or 0 and leaves the defaults to BuildPrintToPdfParams.
  request.landscape = dict.FindBool(page_print::kLandscapeOption);
  request.display_header_footer = dict.FindBool(page_print::kDisplayHeaderFooterOption);
  request.print_background = dict.FindBool(page_print::kPrintBackgroundOption);
  request.scale = dict.FindDouble(page_print::kScaleOption);
  request.paper_width = dict.FindDouble(page_print::kPaperWidthOption);
  request.paper_height = dict.FindDouble(page_print::kPaperHeightOption);
  request.margin_top = dict.FindDouble(page_print::kMarginTopOption);
  request.margin_bottom = dict.FindDouble(page_print::kMarginBottomOption);
  request.margin_left = dict.FindDouble(page_print::kMarginLeftOption);
  request.margin_right = dict.FindDouble(page_print::kMarginRightOption);
  // Here the ranges are one string, not the array of objects that Print takes. The pointer refers
  // into the caller's options and is copied when the print manager is called.
  const std::string* page_ranges = dict.FindString(page_print::kPageRangesOption);
  if (const std::string* header = dict.FindString(page_print::kHeaderTemplateOption)) request.header_template = *header;
  if (const std::string* footer = dict.FindString(page_print::kFooterTemplateOption)) request.footer_template = *footer;
  request.prefer_css_page_size = dict.FindBool(page_print::kPreferCssPageSizeOption);
  request.generate_tagged_pdf = dict.FindBool(page_print::kGenerateTaggedPdfOption);
  request.generate_document_outline = dict.FindBool(page_print::kGenerateDocumentOutlineOption);

  content::RenderFrameHost* frame = printing::PrintManager::GetFrameToPrint(web_contents());
  base::Expected<printing::PrintToPdfParams, std::string> params =
      printing::BuildPrintToPdfParams(frame ? frame->GetLastCommittedURL() : net::Url(), request);
  // Parameters are judged before the print manager is looked for, so a bad value is reported even
  // where printing is not available.
  if (!params.has_value()) {
    promise.RejectWithErrorMessage(page_print::kInvalidPdfParametersPrefix + params.error());
    return handle;
  }
  printing::PrintManager* manager = printing::PrintManager::FromWebContents(web_contents());
  if (!manager) {
    promise.RejectWithErrorMessage(page_print::kNoPrintManagerMessage);
    return handle;
  }
  printing::PrintToPdfParams built = std::move(params).value();
  // The cookie is not part of the validated request; it is added to the finished parameters, as 0
  // when the options hold none.
  built.document_cookie = document_cookie.value_or(0);
  // The weak pointer lets the page go while the PDF is being made, and the promise moves into the
  // completion, which alone settles it from here on.
  manager->PrintToPdf(frame, page_ranges ? *page_ranges : std::string(), std::move(built),
                      base::BindOnce(&OnPdfPrinted, GetWeakPtr(), std::move(promise)));
  return handle;
}

}  // namespace api
