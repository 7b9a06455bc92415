#pragma once

// The parameters of rendering a page to PDF, as the parameter builder checks and completes them: every value
// a caller leaves out takes the default, every length is in inches.
//
//   base::Expected<printing::PrintToPdfParams, std::string> params =
//       printing::BuildPrintToPdfParams(url, {.landscape = true, .scale = 0.8});
//   if (!params.has_value()) reject(params.error());   // "scale is outside [0.1 - 2] range"

#include <cstdint>
#include <optional>
#include <string>

#include "engine/base/types/expected.h"
#include "engine/net/url.h"

namespace printing {

struct PrintToPdfParams {
  static constexpr double kDefaultPaperWidth = 8.5;
  static constexpr double kDefaultPaperHeight = 11;
  static constexpr double kDefaultMargin = 0.4;

  // The page the PDF is made of; it fills the default header and footer.
  net::Url url;
  bool landscape = false;
  bool display_header_footer = false;
  bool print_background = false;
  double scale = 1;
  double paper_width = kDefaultPaperWidth;
  double paper_height = kDefaultPaperHeight;
  double margin_top = kDefaultMargin;
  double margin_bottom = kDefaultMargin;
  double margin_left = kDefaultMargin;
  double margin_right = kDefaultMargin;
  std::string header_template;
  std::string footer_template;
  bool prefer_css_page_size = false;
  bool generate_tagged_pdf = false;
  bool generate_document_outline = false;
  // The job's cookie, set by the caller after the build.
  int32_t document_cookie = 0;
};

// What a caller asks for; nullopt keeps the default.
struct PrintToPdfRequest {
  std::optional<bool> landscape;
  std::optional<bool> display_header_footer;
  std::optional<bool> print_background;
  std::optional<double> scale;
  std::optional<double> paper_width;
  std::optional<double> paper_height;
  std::optional<double> margin_top;
  std::optional<double> margin_bottom;
  std::optional<double> margin_left;
  std::optional<double> margin_right;
  std::string header_template;
  std::string footer_template;
  std::optional<bool> prefer_css_page_size;
  std::optional<bool> generate_tagged_pdf;
  std::optional<bool> generate_document_outline;
};

// The scale lies in [0.1, 2], the paper is larger than nothing, margins are not negative and leave room for
// the content; otherwise the reason, as text.
base::Expected<PrintToPdfParams, std::string> BuildPrintToPdfParams(const net::Url& url,
                                                                    const PrintToPdfRequest& request);

}  // namespace printing
