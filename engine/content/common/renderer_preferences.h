#pragma once

// Settings of a page that its renderer reads: languages, text rendering, caret blinking, network limits.
// The page holds them; a change reaches the renderer when the page is told to push them.

#include <cstdint>
#include <string>

namespace content {

struct RendererPreferences {
  // Comma-separated language tags.
  std::string accept_languages;
  // Text rendering.
  bool should_antialias_text = true;
  int hinting = 0;
  bool use_autohinter = false;
  bool use_bitmaps = false;
  int subpixel_rendering = 0;
  bool use_subpixel_positioning = false;
  // Half a blink period in milliseconds; 0 keeps the caret still.
  int caret_blink_interval_ms = 500;
  // What the page's WebRTC traffic may use: a policy text and a UDP port range (0, 0: any).
  std::string webrtc_ip_handling_policy;
  uint16_t webrtc_udp_min_port = 0;
  uint16_t webrtc_udp_max_port = 0;
  // Pages start their documents' scripts only once they are told to.
  bool can_accept_load_drops = true;

  bool operator==(const RendererPreferences&) const = default;
};

}  // namespace content
