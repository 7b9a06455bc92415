#pragma once

// The printing component's record on an engine page: it prints the page's document to a printer of the
// simulated print system (the job goes to the spool, print_spool.h) or renders it to PDF bytes. It asks the
// frame's renderer what the document shows, then lays it out and writes it (pdf_writer.h).
//
//   printing::PrintManager::CreateForWebContents(page);
//   printing::PrintManager* manager = printing::PrintManager::FromWebContents(page);
//   manager->PrintToPdf(printing::PrintManager::GetFrameToPrint(page), "1-2", params, callback);
//
// Every request is answered exactly once: with its outcome, or as failed (kPageGone) when the frame, its
// renderer or the page goes first. UI thread only.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/base/functional/callback.h"
#include "engine/base/memory/ref_counted_memory.h"
#include "engine/base/memory/supports_user_data.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/base/values/values.h"
#include "engine/printing/print_result.h"
#include "engine/printing/print_to_pdf_params.h"
#include "engine/ui/gfx/document_content.h"

namespace content {
class RenderFrameHost;
class WebContents;
}  // namespace content

namespace printing {

class PrintManager : public base::SupportsUserData::Data {
 public:
  // (success, failure reason: empty on success).
  using PrintCallback = base::OnceCallback<void(bool, std::string)>;
  // (outcome, the PDF: null unless kSuccess).
  using PdfCallback = base::OnceCallback<void(PrintResult, scoped_refptr<base::RefCountedBytes>)>;

  // Attaches a manager to `web_contents` unless it has one.
  static void CreateForWebContents(content::WebContents* web_contents);
  static PrintManager* FromWebContents(content::WebContents* web_contents);
  // The frame the page prints: its main frame.
  static content::RenderFrameHost* GetFrameToPrint(content::WebContents* web_contents);

  PrintManager(const PrintManager&) = delete;
  PrintManager& operator=(const PrintManager&) = delete;
  ~PrintManager() override;

  // Prints `frame`'s document with `settings` (print_settings_names.h) to the printer they name.
  void PrintNow(content::RenderFrameHost* frame, base::Value::Dict settings, PrintCallback callback);
  // Renders `frame`'s document to PDF with `params`, the pages of `page_ranges` only ("" for all).
  void PrintToPdf(content::RenderFrameHost* frame, std::string page_ranges, PrintToPdfParams params,
                  PdfCallback callback);

 private:
  PrintManager();

  struct PendingJob;
  // Takes the job out of the pending ones; null when it was answered already.
  std::unique_ptr<PendingJob> TakeJob(int job_id);
  void OnContentForPrint(int job_id, std::optional<gfx::DocumentContent> content);
  void OnContentForPdf(int job_id, std::optional<gfx::DocumentContent> content);

  int next_job_id_ = 1;
  std::map<int, std::unique_ptr<PendingJob>> pending_;
  base::WeakPtrFactory<PrintManager> weak_factory_{this};
};

}  // namespace printing
