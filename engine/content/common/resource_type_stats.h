#pragma once

// A renderer's resource cache, by kind of resource.

#include <cstdint>

namespace content {

struct ResourceTypeStat {
  uint32_t count = 0;
  uint64_t size = 0;
  uint64_t live_size = 0;
};

struct ResourceTypeStats {
  ResourceTypeStat images;
  ResourceTypeStat css_style_sheets;
  ResourceTypeStat scripts;
  ResourceTypeStat xsl_style_sheets;
  ResourceTypeStat fonts;
  ResourceTypeStat other;
};

}  // namespace content
