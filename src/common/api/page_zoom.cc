/*
 * Converts zoom levels to factors and back; ZoomFactorToZoomLevel needs a factor above 0.
 */
#include "src/common/api/page_zoom.h"

#include <cmath>

namespace api {

double ZoomLevelToZoomFactor(double level) { return std::pow(1.2, level); }
double ZoomFactorToZoomLevel(double factor) { return std::log(factor) / std::log(1.2); }

}  // namespace api
