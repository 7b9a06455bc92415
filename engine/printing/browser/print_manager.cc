/*
 * Answers print requests in two steps, with a table of pending jobs between them. PrintNow and
 * PrintToPdf file a job under a new id and ask the frame for its content; the reply brings back
 * the id, and the matching handler takes the job out, lays out the document, selects pages and
 * delivers the result. A job leaves the table before its callback runs, which keeps it from being
 * answered twice. Jobs still in the table when the manager is destroyed are answered there.
 */
#include "engine/printing/browser/print_manager.h"

#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/values/json_writer.h"
#include "engine/content/browser/render_frame_host.h"
#include "engine/content/browser/web_contents.h"
#include "engine/printing/page_ranges.h"
#include "engine/printing/pdf_writer.h"
#include "engine/printing/print_settings_names.h"
#include "engine/printing/print_spool.h"

namespace printing {

namespace {

// Its address is the key under which the manager hangs on the page; the value is never read.
const int kUserDataKey = 0;

// The paper used when the settings give no usable media size.
constexpr int kLetterWidthMicrons = 215900;
constexpr int kLetterHeightMicrons = 279400;

// An inch is 25400 microns or 72 points, so 215900 microns become 612 points.
double PointsFromMicrons(int microns) { return microns * 72.0 / 25400.0; }

// The page setup a printer job's settings ask for.
PdfPageSetup PageSetupFromSettings(const base::Value::Dict& settings) {
  PdfPageSetup setup;
  int width = kLetterWidthMicrons;
  int height = kLetterHeightMicrons;
  if (const base::Value::Dict* media = settings.FindDict(kSettingMediaSize)) {
    std::optional<int> media_width = media->FindInt(kSettingMediaSizeWidthMicrons);
    std::optional<int> media_height = media->FindInt(kSettingMediaSizeHeightMicrons);
    // The size is taken as a pair. A valid width with a missing or non-positive height leaves both
    // at Letter.
    if (media_width && media_height && *media_width > 0 && *media_height > 0) {
      width = *media_width;
      height = *media_height;
    }
  }
  const bool landscape = settings.FindBool(kSettingLandscape).value_or(false);
  // Landscape swaps the sides: Letter's 612 by 792 points become 792 by 612.
  setup.paper_width = PointsFromMicrons(landscape ? height : width);
  setup.paper_height = PointsFromMicrons(landscape ? width : height);
  double margin = PrintToPdfParams::kDefaultMargin * 72;
  // Type 1 drops the margins and type 2 makes them 18 points, a quarter inch. Other types keep the
  // default here, and type 3 is overwritten below.
  switch (settings.FindInt(kSettingMarginsType).value_or(0)) {
    case 1:
      margin = 0;
      break;
    case 2:
      margin = 18;
      break;
    default:
      break;
  }
  setup.margin_top = setup.margin_bottom = setup.margin_left = setup.margin_right = margin;
  if (settings.FindInt(kSettingMarginsType).value_or(0) == 3) {
    const base::Value::Dict* custom = settings.FindDict(kSettingMarginsCustom);
    // A missing side, or a missing dictionary, counts as 0, and a negative one is raised to 0. The
    // numbers are used as points without conversion.
    auto side = [&](const char* key) { return custom ? std::max(0, custom->FindInt(key).value_or(0)) : 0; };
    setup.margin_top = side(kSettingMarginTop);
    setup.margin_bottom = side(kSettingMarginBottom);
    setup.margin_left = side(kSettingMarginLeft);
    setup.margin_right = side(kSettingMarginRight);
  }
  const int scale_percent = settings.FindInt(kSettingScaleFactor).value_or(100);
  // A percentage outside 10 to 200 is replaced by 1, not clamped: 150 gives 1.5, 250 gives 1.
  setup.scale = scale_percent >= 10 && scale_percent <= 200 ? scale_percent / 100.0 : 1;
  setup.print_background = settings.FindBool(kSettingShouldPrintBackgrounds).value_or(false);
  setup.header_footer = settings.FindBool(kSettingHeaderFooterEnabled).value_or(false);
  if (const std::string* header = settings.FindString(kSettingHeaderText)) setup.header_template = *header;
  if (const std::string* footer = settings.FindString(kSettingFooterText)) setup.footer_template = *footer;
  return setup;
}

// Without a list the result is empty, which SelectPages takes as every page. Bounds are not
// checked here because SelectPages does that once the page count is known.
std::vector<PageRange> RangesFromSettings(const base::Value::Dict& settings) {
  std::vector<PageRange> ranges;
  if (const base::Value::List* list = settings.FindList(kSettingPageRange)) {
    for (const base::Value& entry : *list) {
      const base::Value::Dict* range = entry.GetIfDict();
      if (!range) continue;
      std::optional<int> from = range->FindInt(kSettingPageRangeFrom);
      std::optional<int> to = range->FindInt(kSettingPageRangeTo);
      if (from && to) ranges.push_back({*from, *to});
    }
  }
  return ranges;
}

}  // namespace

// Holds a request of either kind while the frame's content is awaited. Printer jobs use
// `settings`, `print_callback` and `url`; PDF jobs use `page_ranges`, `params` and `pdf_callback`.
// The callback of the other kind stays null, and the destructor relies on that.
struct PrintManager::PendingJob {
  base::Value::Dict settings;
  PrintCallback print_callback;
  std::string page_ranges;
  PrintToPdfParams params;
  PdfCallback pdf_callback;
  std::string url;
};

// static
void PrintManager::CreateForWebContents(content::WebContents* web_contents) {
  // An existing manager is kept, since replacing it would fail its pending jobs.
  if (FromWebContents(web_contents)) return;
  // The constructor is private, so std::make_unique cannot call it.
  web_contents->SetUserData(&kUserDataKey, std::unique_ptr<PrintManager>(new PrintManager()));
}

// static
PrintManager* PrintManager::FromWebContents(content::WebContents* web_contents) {
  // The cast holds because CreateForWebContents stores nothing but a PrintManager under this key.
  return web_contents ? static_cast<PrintManager*>(web_contents->GetUserData(&kUserDataKey)) : nullptr;
}

// static
content::RenderFrameHost* PrintManager::GetFrameToPrint(content::WebContents* web_contents) {
  return web_contents ? web_contents->GetPrimaryMainFrame() : nullptr;
}

PrintManager::PrintManager() = default;

PrintManager::~PrintManager() {
  // The jobs move to a local map first, so the loop does not walk pending_ while callbacks run.
  std::map<int, std::unique_ptr<PendingJob>> pending = std::move(pending_);
  pending_.clear();
  for (auto& [id, job] : pending) {
    if (job->print_callback) std::move(job->print_callback).Run(false, PrintResultText(PrintResult::kPageGone));
    if (job->pdf_callback) std::move(job->pdf_callback).Run(PrintResult::kPageGone, nullptr);
  }
}

std::unique_ptr<PrintManager::PendingJob> PrintManager::TakeJob(int job_id) {
  auto found = pending_.find(job_id);
  if (found == pending_.end()) return nullptr;
  // The job is moved out before the erase, which would otherwise destroy it.
  std::unique_ptr<PendingJob> job = std::move(found->second);
  pending_.erase(found);
  return job;
}

void PrintManager::PrintNow(content::RenderFrameHost* frame, base::Value::Dict settings, PrintCallback callback) {
  const int job_id = next_job_id_++;
  auto job = std::make_unique<PendingJob>();
  job->settings = std::move(settings);
  job->print_callback = std::move(callback);
  // Recorded at the time of the request, so a navigation during the wait does not change the
  // address shown in the footer.
  if (frame) job->url = frame->GetLastCommittedURL().spec();
  // Filed before the frame is asked, so that the handler finds the job however early it is called.
  pending_.emplace(job_id, std::move(job));
  if (!frame) {
    // Uses the handler's own failure path. The callback therefore runs before PrintNow returns,
    // which callers without a frame must expect.
    OnContentForPrint(job_id, std::nullopt);
    return;
  }
  // The weak pointer drops a reply that comes after the manager is gone; the destructor has
  // answered the job by then.
  frame->GetDocumentContent(base::BindOnce(&PrintManager::OnContentForPrint, weak_factory_.GetWeakPtr(), job_id));
}

void PrintManager::OnContentForPrint(int job_id, std::optional<gfx::DocumentContent> content) {
  std::unique_ptr<PendingJob> job = TakeJob(job_id);
  if (!job) return;
  if (!content) {
    std::move(job->print_callback).Run(false, PrintResultText(PrintResult::kPageGone));
    return;
  }
  const base::Value::Dict& settings = job->settings;
  // Layout comes before page selection because the ranges can be checked only against the page
  // count it yields.
  PdfWriter writer(*content, PageSetupFromSettings(settings), job->url);
  base::Expected<std::vector<int>, PrintResult> pages = SelectPages(RangesFromSettings(settings), writer.page_count());
  if (!pages.has_value()) {
    std::move(job->print_callback).Run(false, PrintResultText(pages.error()));
    return;
  }
  SpooledJob spooled;
  if (const std::string* name = settings.FindString(kSettingDeviceName)) spooled.printer_name = *name;
  spooled.copies = settings.FindInt(kSettingCopies).value_or(1);
  spooled.collate = settings.FindBool(kSettingCollate).value_or(true);
  spooled.color_mode = settings.FindInt(kSettingColor).value_or(2);
  spooled.landscape = settings.FindBool(kSettingLandscape).value_or(false);
  spooled.dpi_horizontal = settings.FindInt(kSettingDpiHorizontal).value_or(0);
  spooled.dpi_vertical = settings.FindInt(kSettingDpiVertical).value_or(0);
  spooled.duplex_mode = settings.FindInt(kSettingDuplexMode).value_or(0);
  // The spool gets the whole settings dictionary, including entries not read here. It is cloned
  // because base::Value takes ownership of what it wraps.
  base::JSONWriter::Write(base::Value(settings.Clone()), &spooled.settings_json);
  // Counts the selected pages, not the document's: pages 2 to 3 of a ten-page document give 2.
  spooled.page_count = static_cast<int>(pages.value().size());
  spooled.pdf = writer.Write(pages.value());
  PrintSpool::Get()->Add(std::move(spooled));
  // Runs after the job is in the spool, so the callback can already look for it there.
  std::move(job->print_callback).Run(true, std::string());
}

void PrintManager::PrintToPdf(content::RenderFrameHost* frame, std::string page_ranges, PrintToPdfParams params,
                              PdfCallback callback) {
  // Both kinds of job share this counter and the table, so their ids never coincide.
  const int job_id = next_job_id_++;
  auto job = std::make_unique<PendingJob>();
  job->page_ranges = std::move(page_ranges);
  job->params = std::move(params);
  job->pdf_callback = std::move(callback);
  pending_.emplace(job_id, std::move(job));
  if (!frame) {
    // As in PrintNow, a missing frame is answered before the call returns.
    OnContentForPdf(job_id, std::nullopt);
    return;
  }
  frame->GetDocumentContent(base::BindOnce(&PrintManager::OnContentForPdf, weak_factory_.GetWeakPtr(), job_id));
}

void PrintManager::OnContentForPdf(int job_id, std::optional<gfx::DocumentContent> content) {
  std::unique_ptr<PendingJob> job = TakeJob(job_id);
  if (!job) return;
  if (!content) {
    std::move(job->pdf_callback).Run(PrintResult::kPageGone, nullptr);
    return;
  }
  PdfWriter writer(*content, PdfPageSetup::FromParams(job->params), job->params.url.spec());
  base::Expected<std::vector<int>, PrintResult> pages = ParsePageRanges(job->page_ranges, writer.page_count());
  if (!pages.has_value()) {
    // Passes on the parser's own error, so the caller can tell a malformed text from a range past
    // the last page.
    std::move(job->pdf_callback).Run(pages.error(), nullptr);
    return;
  }
  std::move(job->pdf_callback)
      .Run(PrintResult::kSuccess, base::MakeRefCounted<base::RefCountedBytes>(writer.Write(pages.value())));
}

}  // namespace printing
