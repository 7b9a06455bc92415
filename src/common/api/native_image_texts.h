#pragma once

// The script-visible texts of native images and their module (docs/api.md lists them with the members).

namespace api {

inline constexpr char kNativeImageTypeName[] = "NativeImage";
// Files with this extension are read as icon files.
inline constexpr char kIconFileExtension[] = ".ico";
// Followed by the path and a closing quote.
inline constexpr char kImageLoadFailedPrefix[] = "Failed to load image from path '";
inline constexpr char kNotAPathOrImageMessage[] = "Argument must be a file path or a NativeImage";
inline constexpr char kNoNativeHandleMessage[] = "Not implemented";

inline constexpr char kNativeImageExportKey[] = "nativeImage";
inline constexpr char kNotABufferMessage[] = "The buffer must be a Buffer.";
inline constexpr char kWidthRequiredMessage[] = "width is required";
inline constexpr char kHeightRequiredMessage[] = "height is required";
inline constexpr char kBadBufferSizeMessage[] = "Invalid buffer size";
inline constexpr char kThumbnailFailedMessage[] = "Failed to make a thumbnail";

}  // namespace api
