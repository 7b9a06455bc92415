/*
 * Looks up strings and data by id across one optional locale pack, the built-in strings and a list
 * of data packs. Initialisation creates the single shared bundle and settles its locale; data
 * packs are added afterwards, and the lookups then only read. Data lookups share FindData, which
 * applies the scale fallback and lends a pointer to bytes owned by a pack.
 */
#include "engine/ui/resource_bundle.h"

#include <algorithm>
#include <utility>

#include "engine/base/files/base_paths.h"
#include "engine/base/files/file_util.h"
#include "engine/base/files/path_service.h"
#include "engine/base/logging.h"
#include "engine/base/strings/string_util.h"
#include "engine/base/system_locale.h"
#include "engine/base/task/main_thread.h"
#include "engine/ui/builtin_strings.h"

namespace ui {

namespace {

// Owned here: created by InitSharedInstanceWithLocale and deleted by CleanupSharedInstance.
ResourceBundle* g_shared_instance = nullptr;

// The locale text becomes a file name: anything but a plain tag could name a file outside the locales directory.
bool IsPlainLanguageTag(std::string_view locale) {
  return !locale.empty() && std::all_of(locale.begin(), locale.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || base::IsAsciiDigit(c) || c == '-' || c == '_';
  });
}

base::FilePath LocalePackPath(const std::string& locale) {
  base::FilePath assets;
  // An empty path stands for an unknown assets directory; the caller skips it like a missing file.
  if (!base::PathService::Get(base::DIR_ASSETS, &assets)) return {};
  return assets.Append(kLocalesDirectoryName).Append(locale + ".json");
}

}  // namespace

ResourceBundle::ResourceBundle() = default;
ResourceBundle::~ResourceBundle() = default;

std::string ResourceBundle::InitSharedInstanceWithLocale(std::string_view locale) {
  DCHECK_ON_MAIN_THREAD();
  CHECK(!g_shared_instance) << "the shared resource bundle is initialised twice";
  g_shared_instance = new ResourceBundle();
  return g_shared_instance->LoadLocaleResources(locale);
}

bool ResourceBundle::HasSharedInstance() { return g_shared_instance != nullptr; }

ResourceBundle& ResourceBundle::GetSharedInstance() {
  CHECK(g_shared_instance) << "the shared resource bundle is not initialised";
  return *g_shared_instance;
}

void ResourceBundle::CleanupSharedInstance() {
  DCHECK_ON_MAIN_THREAD();
  delete g_shared_instance;
  // Going back to null lets a later initialisation pass its CHECK. References and views obtained
  // from the old bundle are dead by then.
  g_shared_instance = nullptr;
}

std::string ResourceBundle::LoadLocaleResources(std::string_view locale) {
  DCHECK_ON_MAIN_THREAD();
  std::string tag(locale.empty() ? base::GetSystemLocale() : std::string(locale));
  // Pack files are looked up with dashes, so "fr_CA" searches for "fr-CA.json".
  std::replace(tag.begin(), tag.end(), '_', '-');
  std::vector<std::string> candidates;
  if (IsPlainLanguageTag(tag)) {
    candidates.push_back(tag);
    // Cuts at the first dash, so "zh-Hant-TW" is followed by "zh" and not by "zh-Hant".
    if (size_t dash = tag.find('-'); dash != std::string::npos) candidates.push_back(tag.substr(0, dash));
  }
  // Added even when the tag was rejected, so the loop has at least this candidate.
  candidates.push_back(kBuiltinLocale);

  for (const std::string& candidate : candidates) {
    const base::FilePath path = LocalePackPath(candidate);
    if (!path.empty() && base::PathExists(path)) {
      // A pack that exists but doesn't load isn't final: the search moves on to the next
      // candidate.
      if (std::unique_ptr<ResourcePack> pack = ResourcePack::LoadFromPath(path)) {
        locale_pack_ = std::move(pack);
        loaded_locale_ = candidate;
        return loaded_locale_;
      }
    }
  }
  // The built-in locale needs no pack.
  loaded_locale_ = kBuiltinLocale;
  return loaded_locale_;
}

void ResourceBundle::AddDataPackFromPath(const base::FilePath& path, ResourceScaleFactor scale_factor) {
  DCHECK_ON_MAIN_THREAD();
  // An absent pack is an installation without those resources, not a fault to report.
  if (!base::PathExists(path)) return;
  std::unique_ptr<ResourcePack> pack = ResourcePack::LoadFromPath(path);
  if (!pack) return;
  data_packs_.push_back(DataPack{std::move(pack), scale_factor});
}

std::u16string ResourceBundle::GetLocalizedString(int message_id) const {
  if (locale_pack_) {
    // A text that is present but empty counts as found and hides the built-in one.
    if (const std::u16string* text = locale_pack_->FindString(message_id)) return *text;
  }
  if (const std::u16string* text = FindBuiltinString(message_id)) return *text;
  return {};
}

const scoped_refptr<base::RefCountedBytes>* ResourceBundle::FindData(int resource_id,
                                                                     ResourceScaleFactor scale_factor) const {
  // Scale is the outer loop, so a pack made for the wanted scale beats a scale-independent one
  // whatever the order they were added in. Within one scale the pack added first wins. Asking for
  // kScaleFactorNone merely repeats the same pass on a miss.
  for (ResourceScaleFactor wanted : {scale_factor, kScaleFactorNone}) {
    for (const DataPack& data_pack : data_packs_) {
      if (data_pack.scale_factor != wanted) continue;
      if (const scoped_refptr<base::RefCountedBytes>* bytes = data_pack.pack->FindData(resource_id)) return bytes;
    }
  }
  return nullptr;
}

std::string_view ResourceBundle::GetRawDataResourceForScale(int resource_id, ResourceScaleFactor scale_factor) const {
  const scoped_refptr<base::RefCountedBytes>* bytes = FindData(resource_id, scale_factor);
  return bytes ? (*bytes)->as_string_view() : std::string_view();
}

scoped_refptr<base::RefCountedBytes> ResourceBundle::LoadDataResourceBytes(int resource_id) const {
  const scoped_refptr<base::RefCountedBytes>* bytes = FindData(resource_id, kScaleFactorNone);
  // Copying the pointer takes a reference, so these bytes can outlive the bundle, unlike the view
  // from GetRawDataResourceForScale.
  return bytes ? *bytes : nullptr;
}

gfx::Image ResourceBundle::GetImageNamed(int resource_id) const {
  // Tries packs for 100 percent first, then the scale-independent ones.
  const scoped_refptr<base::RefCountedBytes>* bytes = FindData(resource_id, k100Percent);
  return bytes ? gfx::Image::CreateFrom1xPNGBytes(*bytes) : gfx::Image();
}

}  // namespace ui
