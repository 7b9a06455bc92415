#pragma once

// The runtime's built-in document viewer: the plug-in the content client lists in every process and the
// renderer's clients show in an out-of-process container. The plug-ins preference does not refuse the exempt
// MIME type; the engine decides about it.

namespace runtime {

inline constexpr char kPdfViewerDescription[] = "Portable Document Format";
inline constexpr char kPdfViewerMimeType[] = "application/x-kestrane-pdf-view";
inline constexpr char kPdfViewerExtension[] = "pdf";
// Not a file: the name by which the engine knows the internal plugin.
inline constexpr char kPdfViewerPath[] = "kestrane-pdf-viewer";
// The viewer's background while its document loads (opaque dark grey).
inline constexpr unsigned kPdfViewerBackgroundColor = 0xFF262626;
inline constexpr char kPluginPreferenceExemptMimeType[] = "application/x-kestrane-inert";

}  // namespace runtime
