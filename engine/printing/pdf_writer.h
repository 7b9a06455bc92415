#pragma once

// A document (the painter's record) as PDF through cairo's PDF surface: pages of the paper's size, the text in
// the margins' box at the scale asked for, the document's background when asked, a header and a footer made from
// templates, a structure tree and an outline when asked.
//
//   printing::PdfWriter writer(content, printing::PdfPageSetup::FromParams(params), url.spec());
//   std::vector<uint8_t> pdf = writer.Write({0, 2});   // its first and third pages
//
// Templates are HTML whose elements of the classes date, title, url, pageNumber and totalPages show those
// values; the rest of their text shows as it is, without markup. One thread at a time.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/printing/print_to_pdf_params.h"
#include "engine/ui/gfx/document_content.h"
#include "engine/ui/gfx/document_painter.h"

namespace printing {

// Lengths in points (72 to the inch).
struct PdfPageSetup {
  double paper_width = 612;
  double paper_height = 792;
  double margin_top = 0;
  double margin_bottom = 0;
  double margin_left = 0;
  double margin_right = 0;
  double scale = 1;
  bool print_background = false;
  bool header_footer = false;
  // Empty: the date and the title at the top, the URL and "page/pages" at the bottom.
  std::string header_template;
  std::string footer_template;
  bool tagged = false;
  bool outline = false;

  // From checked PDF parameters; landscape turns the paper.
  static PdfPageSetup FromParams(const PrintToPdfParams& params);
};

class PdfWriter {
 public:
  PdfWriter(const gfx::DocumentContent& content, const PdfPageSetup& setup, std::string url);
  PdfWriter(const PdfWriter&) = delete;
  PdfWriter& operator=(const PdfWriter&) = delete;
  ~PdfWriter();

  int page_count() const { return painter_->page_count(); }

  // The PDF of `pages` (counted from 0, each below page_count()), in that order; page numbers in the headers
  // are the document's.
  std::vector<uint8_t> Write(const std::vector<int>& pages) const;

  // A template with its values filled in, as plain text.
  static std::string ExpandTemplate(std::string_view html, const std::string& date, const std::string& title,
                                    const std::string& url, int page_number, int total_pages);

 private:
  const gfx::DocumentContent content_;
  const PdfPageSetup setup_;
  const std::string url_;
  std::unique_ptr<gfx::DocumentPainter> painter_;
};

}  // namespace printing
