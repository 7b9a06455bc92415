#pragma once

namespace ui {

// The display scale a resource was made for. Scale-independent resources (text, data) are kScaleFactorNone.
enum ResourceScaleFactor {
  kScaleFactorNone = 0,
  k100Percent,
  k200Percent,
  k300Percent,
};

}  // namespace ui
