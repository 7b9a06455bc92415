/*
 * Fills a page's renderer preferences from the system: accepted languages, font rendering and the
 * caret's blinking.
 */
#include "src/browser/contents/renderer_preferences_setup.h"

#include "engine/base/memory/no_destructor.h"
#include "engine/base/system_locale.h"
#include "engine/base/task/main_thread.h"
#include "engine/base/time.h"
#include "engine/content/common/renderer_preferences.h"
#include "engine/ui/gfx/font_render_params.h"
#include "engine/win/caret.h"

namespace contents {

std::string BuildAcceptLanguages(std::string_view application_locale, const std::vector<std::string>& preferred) {
  std::string languages(application_locale);
  for (const std::string& language : preferred) {
    // The application locale already leads the list: locale "fr" with preferred en-US, fr, de
    // gives "fr,en-US,de".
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
  prefs->font_render_params = *render_params;

  const win::UINT blink_time = win::GetCaretBlinkTime();
  // A caret that does not blink is stored as a zero interval. The system call returns 0 on
  // failure, and then the interval already in prefs stays; 500 becomes half a second.
  if (blink_time == win::kCaretBlinkInfinite) {
    prefs->caret_blink_interval = base::TimeDelta();
  } else if (blink_time != 0) {
    prefs->caret_blink_interval = base::TimeDelta::FromMilliseconds(blink_time);
  }
}

}  // namespace contents
