#pragma once

// The names of a print job's settings (a dictionary the print manager reads), and the values some of them take.

namespace printing {

inline constexpr char kSettingShouldPrintBackgrounds[] = "shouldPrintBackgrounds";
// 0 default, 1 none, 2 the printable area, 3 the custom margins below (points).
inline constexpr char kSettingMarginsType[] = "marginsType";
inline constexpr char kSettingMarginsCustom[] = "marginsCustom";
inline constexpr char kSettingMarginTop[] = "marginTop";
inline constexpr char kSettingMarginBottom[] = "marginBottom";
inline constexpr char kSettingMarginLeft[] = "marginLeft";
inline constexpr char kSettingMarginRight[] = "marginRight";
// 1 grey, 2 colour.
inline constexpr char kSettingColor[] = "color";
inline constexpr char kSettingLandscape[] = "landscape";
inline constexpr char kSettingDeviceName[] = "deviceName";
inline constexpr char kSettingScaleFactor[] = "scaleFactor";
inline constexpr char kSettingPagesPerSheet[] = "pagesPerSheet";
inline constexpr char kSettingCollate[] = "collate";
inline constexpr char kSettingCopies[] = "copies";
inline constexpr char kSettingHeaderFooterEnabled[] = "headerFooterEnabled";
inline constexpr char kSettingHeaderText[] = "headerText";
inline constexpr char kSettingFooterText[] = "footerText";
// A list of {from, to}, pages counted from 1.
inline constexpr char kSettingPageRange[] = "pageRange";
inline constexpr char kSettingPageRangeFrom[] = "from";
inline constexpr char kSettingPageRangeTo[] = "to";
// 0 simplex, 1 long edge, 2 short edge.
inline constexpr char kSettingDuplexMode[] = "duplex";
// {width_microns, height_microns}.
inline constexpr char kSettingMediaSize[] = "mediaSize";
inline constexpr char kSettingMediaSizeWidthMicrons[] = "width_microns";
inline constexpr char kSettingMediaSizeHeightMicrons[] = "height_microns";
inline constexpr char kSettingDpiHorizontal[] = "dpiHorizontal";
inline constexpr char kSettingDpiVertical[] = "dpiVertical";
// Every request from a page: a local printer (kLocalPrinterType), no preview edits, not only the selection.
inline constexpr char kSettingPrinterType[] = "printerType";
inline constexpr int kLocalPrinterType = 3;
inline constexpr char kSettingPreviewModifiable[] = "previewModifiable";
inline constexpr char kSettingShouldPrintSelectionOnly[] = "shouldPrintSelectionOnly";
// The PDF parameters' job cookie.
inline constexpr char kSettingDocumentCookie[] = "documentCookie";

}  // namespace printing
