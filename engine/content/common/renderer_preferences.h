#pragma once

// What a page's renderer takes from the system and the embedder beyond its web preferences: languages, text
// rendering, the caret. The engine page holds one record and pushes it to the renderer when asked.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/base/time.h"
#include "engine/ui/gfx/font_render_params.h"

namespace content {

struct RendererPreferences {
  // Whether dropping a link or file on the page navigates it.
  bool can_accept_load_drops = true;
  // Comma-separated language tags, most preferred first.
  std::string accept_languages;

  // Text rendering as the system does it.
  gfx::FontRenderParams font_render_params;

  // Zero: the caret does not blink. Absent: the renderer's own default.
  std::optional<base::TimeDelta> caret_blink_interval;

  // What the page's WebRTC traffic may use: a policy text and a UDP port range (0, 0: any).
  std::string webrtc_ip_handling_policy;
  uint16_t webrtc_udp_min_port = 0;
  uint16_t webrtc_udp_max_port = 0;
};

}  // namespace content
