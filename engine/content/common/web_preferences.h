#pragma once

// The engine's settings of one page, as its renderer applies them. The engine computes them whenever the page
// needs them and lets the embedder write over them (the embedder's fixed values first, then the page's own);
// the renderer gets the finished record with every document the page commits.
//
// Besides the engine's own fields the record carries eleven bytes of the embedder's, which the engine only
// passes on: the runtime's renderer reads them back.

#include <cstdint>
#include <map>
#include <string>

namespace content {

// Font names by script code (ISO 15924, such as "Zyyy" or "Hans").
using ScriptFontFamilyMap = std::map<std::string, std::u16string>;

// The code of text that belongs to no particular script.
inline constexpr char kCommonScript[] = "Zyyy";

struct WebPreferences {
  // Fonts per generic family.
  ScriptFontFamilyMap standard_font_family_map;
  ScriptFontFamilyMap fixed_font_family_map;
  ScriptFontFamilyMap serif_font_family_map;
  ScriptFontFamilyMap sans_serif_font_family_map;
  ScriptFontFamilyMap cursive_font_family_map;
  ScriptFontFamilyMap fantasy_font_family_map;
  ScriptFontFamilyMap math_font_family_map;
  int32_t default_font_size = 16;
  int32_t default_fixed_font_size = 13;
  int32_t minimum_font_size = 0;
  std::string default_encoding = "ISO-8859-1";

  // Behaviour the embedder fixes for every page.
  bool javascript_can_access_clipboard = false;
  // While on, custom-scheme loaders give the page's frames no access to files.
  bool custom_scheme_file_access_blocked = false;
  bool dom_paste_enabled = false;
  bool allow_scripts_to_close_windows = false;
  bool hyperlink_auditing_enabled = true;
  bool record_whole_document = false;
  bool local_storage_enabled = true;
  bool databases_enabled = true;
  bool allow_universal_access_from_file_urls = false;
  bool allow_file_access_from_file_urls = false;
  bool webgl_errors_to_console_enabled = true;
  bool accelerated_2d_canvas_enabled = true;
  bool shrinks_standalone_images_to_fit = true;
  float default_minimum_page_scale_factor = 1.0f;
  float default_maximum_page_scale_factor = 4.0f;

  // The system's colour choices.
  bool in_forced_colors = false;
  // 0 dark, 1 light.
  int32_t preferred_color_scheme = 1;

  // Behaviour a page may choose.
  bool javascript_enabled = true;
  bool images_enabled = true;
  // 0 animate, 1 animate once, 2 no animation.
  int32_t animation_policy = 0;
  bool text_areas_are_resizable = true;
  // 0 no user gesture required, 1 user gesture required, 2 document user activation required.
  int32_t autoplay_policy = 0;
  bool webgl1_enabled = true;
  bool webgl2_enabled = true;
  bool web_security_enabled = true;
  bool allow_running_insecure_content = false;
  // 0 none, 1 code, 2 code without the heat check, 3 code without the heat check, compiled eagerly.
  int32_t script_cache_options = 0;

  // The embedder's bytes, in their order.
  bool context_isolation = false;
  bool is_webview = false;
  bool embedder_window_hidden = false;
  bool offscreen = false;
  bool script_runtime_in_page = false;
  bool script_runtime_in_workers = false;
  bool script_runtime_in_sub_frames = false;
  bool frame_companion = false;
  bool plugins = false;
  bool embedder_reserved = false;
  bool embedded_view_element = false;
};

}  // namespace content
