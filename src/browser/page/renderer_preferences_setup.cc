/*
 * Gathers system settings and writes them into the renderer preferences the caller passes in.
 * Languages and the caret time are asked for on every call, while the text rendering parameters
 * are kept from the first call, so a font configuration changed later is not seen until the
 * process restarts.
 */
#include "src/browser/page/renderer_preferences_setup.h"

#include <algorithm>
#include <limits>

#include "engine/base/memory/no_destructor.h"
#include "engine/base/system_locale.h"
#include "engine/base/task/main_thread.h"
#include "engine/content/common/renderer_preferences.h"
#include "engine/ui/gfx/font_render_params.h"
#include "engine/win/caret.h"

namespace browser {

std::string BuildAcceptLanguages(std::string_view application_locale, const std::vector<std::string>& preferred) {
  std::string languages(application_locale);
  for (const std::string& language : preferred) {
    // The comparison is exact and drops only the application locale: "en-US" with {"de", "en-US",
    // "en"} gives "en-US,de,en".
    if (language == application_locale) continue;
    languages += ',';
    languages += language;
  }
  return languages;
}

void ApplySystemRendererPreferences(std::string_view application_locale, content::RendererPreferences* prefs) {
  DCHECK_ON_MAIN_THREAD();
  prefs->accept_languages = BuildAcceptLanguages(application_locale, base::GetPreferredLanguages());

  // fontconfig reads its configuration files: once per process is enough.
  static const base::NoDestructor<gfx::FontRenderParams> render_params(gfx::QuerySystemFontRenderParams());
  prefs->should_antialias_text = render_params->antialiasing;
  prefs->hinting = render_params->hinting ? static_cast<int>(render_params->hint_style)
                                          : static_cast<int>(gfx::FontRenderParams::HintStyle::kNone);
  prefs->use_autohinter = render_params->autohinter;
  prefs->use_bitmaps = render_params->embedded_bitmaps;
  prefs->subpixel_rendering = static_cast<int>(render_params->subpixel_order);

  const win::UINT blink_time = win::GetCaretBlinkTime();
  // The infinite value has to be tested before the clamp below, which would treat it as an
  // ordinary interval.
  if (blink_time == win::kCaretBlinkInfinite) {
    prefs->caret_blink_interval_ms = 0;
  } else if (blink_time != 0) {
    prefs->caret_blink_interval_ms = static_cast<int>(std::min<win::UINT>(blink_time, std::numeric_limits<int>::max()));
  }
}

}  // namespace browser
