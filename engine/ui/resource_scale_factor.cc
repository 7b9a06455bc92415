/*
 * Keeps one process-wide list of image scales, built on first use with 100, 200 and 300 percent
 * and replaced whole by the setter.
 */
#include "engine/ui/resource_scale_factor.h"

#include <utility>

#include "engine/base/memory/no_destructor.h"
#include "engine/base/task/main_thread.h"

namespace ui {
namespace {

std::vector<ResourceScaleFactor>& SupportedScales() {
  static base::NoDestructor<std::vector<ResourceScaleFactor>> scales(
      std::vector<ResourceScaleFactor>{k100Percent, k200Percent, k300Percent});
  return *scales;
}

}  // namespace

void SetSupportedResourceScaleFactors(std::vector<ResourceScaleFactor> scales) {
  DCHECK_ON_MAIN_THREAD();
  SupportedScales() = std::move(scales);
}

// Refers to the shared list itself, so a caller that keeps the reference sees later changes.
const std::vector<ResourceScaleFactor>& GetSupportedResourceScaleFactors() {
  DCHECK_ON_MAIN_THREAD();
  return SupportedScales();
}

}  // namespace ui
