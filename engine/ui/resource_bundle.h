#pragma once

// The process's shared resource bundle: the localized strings of one locale and the raw data resources of the
// packs added to it, plus the toolkit's built-in strings.
//
//   std::string loaded = ui::ResourceBundle::InitSharedInstanceWithLocale("fr-CA");   // "fr" when only that exists
//   ui::ResourceBundle::GetSharedInstance().AddDataPackFromPath(path, ui::kScaleFactorNone);
//   std::u16string text = ui::ResourceBundle::GetSharedInstance().GetLocalizedString(400);
//
// Locale packs are <assets>/locales/<locale>.json (base::DIR_ASSETS), in the format of resource_pack.h.
//
// Threads: set up on the main thread before other threads start (initialisation and added packs); after
// that it does not change and is read from any thread.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/files/file_path.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/base/memory/ref_counted_memory.h"
#include "engine/ui/image.h"
#include "engine/ui/resource_pack.h"
#include "engine/ui/resource_scale_factor.h"

namespace ui {

// Directory under base::DIR_ASSETS that holds the locale packs.
inline constexpr char kLocalesDirectoryName[] = "locales";

class ResourceBundle {
 public:
  ResourceBundle(const ResourceBundle&) = delete;
  ResourceBundle& operator=(const ResourceBundle&) = delete;
  ~ResourceBundle();

  // Creates the shared bundle and loads the strings of the first available of: `locale` (an empty one means the
  // system's locale), its language alone ("fr-CA" -> "fr"), the built-in locale. Returns the locale loaded.
  // A locale that is not a plain language tag (letters, digits, "-" and "_") is never looked up on disk. Stops the
  // process when a shared bundle exists already.
  static std::string InitSharedInstanceWithLocale(std::string_view locale);
  static bool HasSharedInstance();
  // Stops the process when there is none.
  static ResourceBundle& GetSharedInstance();
  // Destroys the shared bundle (tests, and the end of the process).
  static void CleanupSharedInstance();

  // Adds the data resources of the pack at `path`, made for `scale_factor`. A pack that is absent, or that
  // cannot be loaded (logged as a warning), is left out: its resources read as missing.
  void AddDataPackFromPath(const base::FilePath& path, ResourceScaleFactor scale_factor);

  const std::string& loaded_locale() const { return loaded_locale_; }

  // The locale's text for `message_id`, else the built-in text, else "".
  std::u16string GetLocalizedString(int message_id) const;
  // The bytes of `resource_id` from a pack made for `scale_factor`, else from a scale-independent pack; empty
  // when neither has it. The bytes live as long as the bundle.
  std::string_view GetRawDataResourceForScale(int resource_id, ResourceScaleFactor scale_factor) const;
  // The same bytes, shared; null when missing.
  scoped_refptr<base::RefCountedBytes> LoadDataResourceBytes(int resource_id) const;
  // The image whose PNG encoding at scale 1 is resource `resource_id`; empty when missing.
  gfx::Image GetImageNamed(int resource_id) const;

 private:
  struct DataPack {
    std::unique_ptr<ResourcePack> pack;
    ResourceScaleFactor scale_factor;
  };

  ResourceBundle();
  std::string LoadLocaleResources(std::string_view locale);
  const scoped_refptr<base::RefCountedBytes>* FindData(int resource_id, ResourceScaleFactor scale_factor) const;

  std::string loaded_locale_;
  std::unique_ptr<ResourcePack> locale_pack_;
  std::vector<DataPack> data_packs_;
};

}  // namespace ui
