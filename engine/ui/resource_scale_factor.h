#pragma once

#include <vector>

namespace ui {

// The display scale a resource was made for. Scale-independent resources (text, data) are kScaleFactorNone.
enum ResourceScaleFactor {
  kScaleFactorNone = 0,
  k100Percent,
  k200Percent,
  k300Percent,
};

// The image scales of this process, process-wide: every scale above until a process narrows them (the main
// process does so to 100 % while its application starts). Main thread only.
void SetSupportedResourceScaleFactors(std::vector<ResourceScaleFactor> scales);
const std::vector<ResourceScaleFactor>& GetSupportedResourceScaleFactors();

}  // namespace ui
