#pragma once

// Zoom as both sides of a page see it: the page object in the main process and the renderer's frame module.
// Each level step is a factor of 1.2; level 0 is factor 1.

namespace api {

// The smallest zoom factor a page takes (the bound itself is taken).
inline constexpr double kMinimumZoomFactor = 0.25;
inline constexpr char kZoomFactorTooSmallMessage[] = "The zoom factor must be 0.25 or more, not less";

double ZoomLevelToZoomFactor(double level);
double ZoomFactorToZoomLevel(double factor);

}  // namespace api
