/*
 * Completes a PDF request and then checks it: absent values take their defaults first, so the
 * checks see the final mix of given and default numbers. The first check that fails decides the
 * error text, in the order scale, paper size, margins, content area. The templates are copied
 * unchecked, and the cookie stays 0.
 */
#include "engine/printing/print_to_pdf_params.h"

#include <cmath>

namespace printing {

base::Expected<PrintToPdfParams, std::string> BuildPrintToPdfParams(const net::Url& url,
                                                                    const PrintToPdfRequest& request) {
  PrintToPdfParams params;
  params.url = url;
  params.landscape = request.landscape.value_or(false);
  params.display_header_footer = request.display_header_footer.value_or(false);
  params.print_background = request.print_background.value_or(false);
  params.scale = request.scale.value_or(1);
  params.paper_width = request.paper_width.value_or(PrintToPdfParams::kDefaultPaperWidth);
  params.paper_height = request.paper_height.value_or(PrintToPdfParams::kDefaultPaperHeight);
  params.margin_top = request.margin_top.value_or(PrintToPdfParams::kDefaultMargin);
  params.margin_bottom = request.margin_bottom.value_or(PrintToPdfParams::kDefaultMargin);
  params.margin_left = request.margin_left.value_or(PrintToPdfParams::kDefaultMargin);
  params.margin_right = request.margin_right.value_or(PrintToPdfParams::kDefaultMargin);
  params.header_template = request.header_template;
  params.footer_template = request.footer_template;
  params.prefer_css_page_size = request.prefer_css_page_size.value_or(false);
  params.generate_tagged_pdf = request.generate_tagged_pdf.value_or(false);
  params.generate_document_outline = request.generate_document_outline.value_or(false);

  // NaN compares false with both bounds, so the isfinite test is what rejects it; 0.1 and 2
  // themselves pass.
  if (!std::isfinite(params.scale) || params.scale < 0.1 || params.scale > 2) {
    return base::Unexpected(std::string("scale is outside [0.1 - 2] range"));
  }
  if (!std::isfinite(params.paper_width) || !std::isfinite(params.paper_height) || params.paper_width <= 0 ||
      params.paper_height <= 0) {
    return base::Unexpected(std::string("invalid paper size"));
  }
  for (double margin : {params.margin_top, params.margin_bottom, params.margin_left, params.margin_right}) {
    if (!std::isfinite(margin) || margin < 0) return base::Unexpected(std::string("invalid margins"));
  }
  // Landscape swaps the sides for this check only; the returned paper size stays as requested.
  // Default paper turned is 11 wide, so left and right margins of 5 leave 1 inch, while in
  // portrait their sum of 10 exceeds 8.5 and fails.
  const double width = params.landscape ? params.paper_height : params.paper_width;
  const double height = params.landscape ? params.paper_width : params.paper_height;
  if (params.margin_left + params.margin_right >= width || params.margin_top + params.margin_bottom >= height) {
    return base::Unexpected(std::string("content area is empty"));
  }
  return params;
}

}  // namespace printing
