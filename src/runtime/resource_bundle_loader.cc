/*
 * Initialises the shared resource bundle for a locale first, because the runtime's own pack is
 * then added to that same shared instance.
 */
#include "src/runtime/resource_bundle_loader.h"

#include "engine/base/files/base_paths.h"
#include "engine/base/files/file_path.h"
#include "engine/base/files/path_service.h"
#include "engine/ui/resource_bundle.h"

namespace runtime {

std::string LoadResourceBundle(const std::string& locale) {
  std::string loaded_locale = ui::ResourceBundle::InitSharedInstanceWithLocale(locale);
  base::FilePath assets;
  // Without an assets directory the pack is skipped, and the locale is still returned.
  if (base::PathService::Get(base::DIR_ASSETS, &assets)) {
    ui::ResourceBundle::GetSharedInstance().AddDataPackFromPath(assets.Append(kResourcePackFileName),
                                                                ui::kScaleFactorNone);
  }
  return loaded_locale;
}

}  // namespace runtime
