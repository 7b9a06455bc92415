#pragma once

// The script texts of printing a page: the options of its two print members, their error texts and the names
// of their enumerations.

namespace api::page_print {

// Print options (own properties; a value of another type keeps the default).
inline constexpr char kSilentOption[] = "silent";
inline constexpr char kPrintBackgroundOption[] = "printBackground";
inline constexpr char kMarginsOption[] = "margins";
inline constexpr char kMarginTypeKey[] = "marginType";
inline constexpr char kMarginTopKey[] = "top";
inline constexpr char kMarginBottomKey[] = "bottom";
inline constexpr char kMarginLeftKey[] = "left";
inline constexpr char kMarginRightKey[] = "right";
inline constexpr char kColorOption[] = "color";
inline constexpr char kLandscapeOption[] = "landscape";
inline constexpr char kDeviceNameOption[] = "deviceName";
inline constexpr char kScaleFactorOption[] = "scaleFactor";
inline constexpr char kPagesPerSheetOption[] = "pagesPerSheet";
inline constexpr char kCollateOption[] = "collate";
inline constexpr char kCopiesOption[] = "copies";
inline constexpr char kHeaderOption[] = "header";
inline constexpr char kFooterOption[] = "footer";
inline constexpr char kPageRangesOption[] = "pageRanges";
inline constexpr char kPageRangeStartKey[] = "from";
inline constexpr char kPageRangeEndKey[] = "to";
inline constexpr char kDuplexModeOption[] = "duplexMode";
inline constexpr char kMediaSizeOption[] = "mediaSize";
inline constexpr char kResolutionOption[] = "dpi";
inline constexpr char kHorizontalResolutionKey[] = "horizontal";
inline constexpr char kVerticalResolutionKey[] = "vertical";

// PDF options besides the shared landscape, print-background and page-ranges keys.
inline constexpr char kDisplayHeaderFooterOption[] = "displayHeaderFooter";
inline constexpr char kScaleOption[] = "scale";
inline constexpr char kPaperWidthOption[] = "paperWidth";
inline constexpr char kPaperHeightOption[] = "paperHeight";
inline constexpr char kMarginTopOption[] = "marginTop";
inline constexpr char kMarginBottomOption[] = "marginBottom";
inline constexpr char kMarginLeftOption[] = "marginLeft";
inline constexpr char kMarginRightOption[] = "marginRight";
inline constexpr char kHeaderTemplateOption[] = "headerTemplate";
inline constexpr char kFooterTemplateOption[] = "footerTemplate";
inline constexpr char kPreferCssPageSizeOption[] = "preferCSSPageSize";
inline constexpr char kGenerateTaggedPdfOption[] = "generateTaggedPDF";
inline constexpr char kGenerateDocumentOutlineOption[] = "generateDocumentOutline";

// Errors and failure reasons.
inline constexpr char kOptionsNotObjectMessage[] = "The print options must be an object, if they are given";
inline constexpr char kCallbackNotFunctionMessage[] = "The second argument of print must be a callback function";
// The page lost its engine page (or went) before the printer was found.
inline constexpr char kPageClosedReason[] = "closed";
inline constexpr char kInvalidPdfParametersPrefix[] = "Invalid print parameters: ";
inline constexpr char kNoPrintManagerMessage[] = "No print manager for a page.";
inline constexpr char kPdfFailedPrefix[] = "Failed to generate PDF: ";

}  // namespace api::page_print
