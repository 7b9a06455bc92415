/*
 * Lays out document content for a paper size and draws chosen pages into an in-memory PDF with
 * cairo. The constructor turns the area inside the margins into CSS pixels and builds a painter
 * for it; Write then paints page by page, adding background, outline entries and captions as the
 * setup asks. Paper and margins are in points while the painter and captions work in CSS pixels,
 * so each drawing step sets its own transform and restores the old one. Layout and drawing must
 * use the same scale.
 */
#include "engine/printing/pdf_writer.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <ctime>
#include <string_view>

#include "engine/base/logging.h"
#include "engine/base/strings/string_util.h"

namespace printing {

namespace {

// CSS pixels per point.
constexpr double kPixelsPerPoint = 96.0 / 72.0;

// Stand in for empty templates. The text between the spans is kept, so page 2 of 5 has a footer of
// the address, two spaces and "2/5".
constexpr char kDefaultHeaderTemplate[] = R"(<span class="date"></span>  <span class="title"></span>)";
constexpr char kDefaultFooterTemplate[] =
    R"(<span class="url"></span>  <span class="pageNumber"></span>/<span class="totalPages"></span>)";

// Cairo hands over the file in pieces, and `closure` is the vector that collects them. That vector
// has to exist until the surface is finished.
cairo_status_t AppendToVector(void* closure, const unsigned char* data, unsigned int length) {
  auto* bytes = static_cast<std::vector<uint8_t>*>(closure);
  bytes->insert(bytes->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

// Shift 24 picks alpha, 16 red, 8 green and 0 blue; a byte of 0x80 becomes 128 / 255, about 0.5.
double Channel(uint32_t argb, int shift) { return ((argb >> shift) & 0xFF) / 255.0; }

std::string DecodeEntity(std::string_view name) {
  if (name == "amp") return "&";
  if (name == "lt") return "<";
  if (name == "gt") return ">";
  if (name == "quot") return "\"";
  if (name == "apos" || name == "#39") return "'";
  if (name == "nbsp") return " ";
  // An unknown name is put back as it was written, with its ampersand and semicolon.
  return "&" + std::string(name) + ";";
}

// The classes of an opening tag's text ("span class=\"a b\""), space separated.
std::string ClassesOf(std::string_view tag) {
  // Lower-casing ASCII keeps the length, so a position found in the copy is valid in `tag` too.
  const size_t at = base::ToLowerASCII(tag).find("class");
  if (at == std::string::npos) return {};
  size_t value = tag.find('=', at);
  if (value == std::string::npos) return {};
  ++value;
  while (value < tag.size() && base::IsAsciiWhitespace(tag[value])) ++value;
  if (value >= tag.size()) return {};
  if (tag[value] == '"' || tag[value] == '\'') {
    // A value whose closing quote is missing runs to the end of the tag.
    const size_t end = tag.find(tag[value], value + 1);
    return std::string(tag.substr(value + 1, end == std::string::npos ? std::string::npos : end - value - 1));
  }
  size_t end = value;
  while (end < tag.size() && !base::IsAsciiWhitespace(tag[end]) && tag[end] != '/') ++end;
  return std::string(tag.substr(value, end - value));
}

// The local date as month, day and year, two digits each: eight characters, which fit the buffer.
std::string Today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof(text), "%m/%d/%y", &local);
  return text;
}

// One line of small print across the page, `top` CSS pixels from the page's top.
void PaintCaption(cairo_t* context, const std::string& text, double page_width, double top) {
  if (text.empty()) return;
  gfx::DocumentContent caption;
  // A document of a single caption block lets the ordinary painter draw the line.
  caption.blocks.push_back({gfx::DocumentBlock::Kind::kCaption, 0, text, false});
  gfx::DocumentPainter painter(caption, page_width);
  cairo_save(context);
  // Subtracting the painter's body margin makes up for the space it leaves above the first block,
  // so `top` counts from the paper's edge.
  cairo_translate(context, 0, top - gfx::DocumentPainter::kBodyMargin);
  painter.PaintPage(context, 0);
  cairo_restore(context);
}

}  // namespace

// static
PdfPageSetup PdfPageSetup::FromParams(const PrintToPdfParams& params) {
  PdfPageSetup setup;
  // The params are in inches, at 72 points each: 8.5 becomes 612. Landscape swaps the paper's
  // sides but leaves each margin on its own side.
  setup.paper_width = (params.landscape ? params.paper_height : params.paper_width) * 72;
  setup.paper_height = (params.landscape ? params.paper_width : params.paper_height) * 72;
  setup.margin_top = params.margin_top * 72;
  setup.margin_bottom = params.margin_bottom * 72;
  setup.margin_left = params.margin_left * 72;
  setup.margin_right = params.margin_right * 72;
  setup.scale = params.scale;
  setup.print_background = params.print_background;
  setup.header_footer = params.display_header_footer;
  setup.header_template = params.header_template;
  setup.footer_template = params.footer_template;
  setup.tagged = params.generate_tagged_pdf;
  setup.outline = params.generate_document_outline;
  return setup;
}

PdfWriter::PdfWriter(const gfx::DocumentContent& content, const PdfPageSetup& setup, std::string url)
    : content_(content), setup_(setup), url_(std::move(url)) {
  // A scale of zero or less counts as 1, which keeps the divisions below valid. Write repeats this
  // rule and must stay in step with it.
  const double scale = setup.scale > 0 ? setup.scale : 1;
  // Margins wider than the paper would give a negative box, so at least one point is kept.
  const double box_width = std::max(1.0, setup.paper_width - setup.margin_left - setup.margin_right);
  const double box_height = std::max(1.0, setup.paper_height - setup.margin_top - setup.margin_bottom);
  // Dividing by the scale gives smaller print more room. A box 540 points wide at scale 0.5 is
  // laid out 1440 pixels wide, and Write's factor of 0.375 brings that back to 540 points.
  painter_ = std::make_unique<gfx::DocumentPainter>(content_, box_width * kPixelsPerPoint / scale,
                                                    box_height * kPixelsPerPoint / scale);
}

PdfWriter::~PdfWriter() = default;

std::vector<uint8_t> PdfWriter::Write(const std::vector<int>& pages) const {
  std::vector<uint8_t> bytes;
  cairo_surface_t* surface =
      cairo_pdf_surface_create_for_stream(&AppendToVector, &bytes, setup_.paper_width, setup_.paper_height);
  if (!content_.title.empty())
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, content_.title.c_str());
  cairo_t* context = cairo_create(surface);
  const double scale = setup_.scale > 0 ? setup_.scale : 1;
  // Taken once, so all pages carry the same date even if midnight passes.
  const std::string date = Today();
  // The conditional yields a temporary string, which the reference keeps alive until the function
  // ends.
  const std::string& header = setup_.header_template.empty() ? kDefaultHeaderTemplate : setup_.header_template;
  const std::string& footer = setup_.footer_template.empty() ? kDefaultFooterTemplate : setup_.footer_template;
  // Position in the written file, counted from 1, as opposed to `page`, the index in the document.
  // If the document's fourth page is written first, `page` is 3 and this is 1.
  int output_page = 0;
  for (int page : pages) {
    CHECK(page >= 0 && page < page_count());
    ++output_page;
    if (setup_.print_background) {
      const uint32_t color = content_.background_argb;
      cairo_set_source_rgba(context, Channel(color, 16), Channel(color, 8), Channel(color, 0), Channel(color, 24));
      // Painted before the move to the margins, so the color fills the whole sheet.
      cairo_paint(context);
    }
    cairo_save(context);
    // The move comes before the scaling, so the margins stay in points and are not scaled
    // themselves.
    cairo_translate(context, setup_.margin_left, setup_.margin_top);
    cairo_scale(context, scale / kPixelsPerPoint, scale / kPixelsPerPoint);
    painter_->PaintPage(context, page, setup_.tagged);
    cairo_restore(context);

    if (setup_.outline) {
      for (size_t block = 0; block < content_.blocks.size(); ++block) {
        if (content_.blocks[block].kind != gfx::DocumentBlock::Kind::kHeading) continue;
        std::optional<gfx::DocumentPainter::Placement> placement = painter_->PlacementOf(block);
        // A heading is listed while its own page is written, so headings on pages left out get no
        // entry.
        if (!placement || placement->page != page) continue;
        // The target is a page of the written file, hence output_page. The position is in points:
        // with a top margin of 36 and scale 1, a heading 96 pixels down lands at 36 + 72 = 108.
        const std::string link = "page=" + std::to_string(output_page) + " pos=[" + std::to_string(setup_.margin_left) +
                                 " " + std::to_string(setup_.margin_top + placement->top * scale / kPixelsPerPoint) +
                                 "]";
        cairo_pdf_surface_add_outline(surface, CAIRO_PDF_OUTLINE_ROOT, content_.blocks[block].text.c_str(),
                                      link.c_str(), static_cast<cairo_pdf_outline_flags_t>(0));
      }
    }

    if (setup_.header_footer) {
      const double page_width = setup_.paper_width * kPixelsPerPoint;
      cairo_save(context);
      // Captions are drawn in plain CSS pixels from the paper's corner, so the setup's scale does
      // not resize them.
      cairo_scale(context, 1 / kPixelsPerPoint, 1 / kPixelsPerPoint);
      // Number and total refer to the document, not the selection: page 4 of 10 printed alone
      // still shows 4 and 10.
      PaintCaption(context, ExpandTemplate(header, date, content_.title, url_, page + 1, page_count()), page_width,
                   std::max(0.0, setup_.margin_top * kPixelsPerPoint / 2 - 6));
      PaintCaption(context, ExpandTemplate(footer, date, content_.title, url_, page + 1, page_count()), page_width,
                   (setup_.paper_height - setup_.margin_bottom / 2) * kPixelsPerPoint - 6);
      cairo_restore(context);
    }
    cairo_show_page(context);
  }
  cairo_destroy(context);
  // Finishing writes the rest of the file through AppendToVector, so it has to come before `bytes`
  // is returned.
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
  return bytes;
}

// static
std::string PdfWriter::ExpandTemplate(std::string_view html, const std::string& date, const std::string& title,
                                      const std::string& url, int page_number, int total_pages) {
  // Tags are dropped and the text between them is kept. A tag with a known class adds its value
  // where it opens, ahead of any text inside the element.
  std::string text;
  for (size_t i = 0; i < html.size();) {
    if (html[i] == '<') {
      const size_t end = html.find('>', i);
      // A tag that is never closed ends the expansion, and the rest of the template is dropped.
      if (end == std::string_view::npos) break;
      const std::string_view tag = html.substr(i + 1, end - i - 1);
      i = end + 1;
      if (tag.empty() || tag.front() == '/' || tag.front() == '!') continue;
      // The added spaces make the searches match whole class names, so "update" does not count as
      // "date". A tag with several known classes adds each value in the order of the tests below.
      const std::string classes = " " + ClassesOf(tag) + " ";
      if (classes.find(" date ") != std::string::npos) text += date;
      if (classes.find(" title ") != std::string::npos) text += title;
      if (classes.find(" url ") != std::string::npos) text += url;
      if (classes.find(" pageNumber ") != std::string::npos) text += std::to_string(page_number);
      if (classes.find(" totalPages ") != std::string::npos) text += std::to_string(total_pages);
      continue;
    }
    if (html[i] == '&') {
      const size_t end = html.find(';', i);
      // The limit allows names of up to seven characters; an ampersand with no semicolon that near
      // is kept as ordinary text.
      if (end != std::string_view::npos && end - i <= 8) {
        text += DecodeEntity(html.substr(i + 1, end - i - 1));
        i = end + 1;
        continue;
      }
    }
    // Line breaks and tabs become spaces, one for one, so the caption stays on a single line; runs
    // of them are not collapsed.
    text.push_back(base::IsAsciiWhitespace(html[i]) ? ' ' : html[i]);
    ++i;
  }
  return text;
}

}  // namespace printing
