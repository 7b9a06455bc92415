/*
 * Fills the five font family maps of a settings record with default fonts per script. The first
 * ApplyDefaultFontFamilies call builds a shared record from kFontTable: each preference name is
 * split into a family prefix and a script code, FindFamily turns the prefix into one of the
 * settings' maps, and the message id gives the font name. Later calls only copy from that record.
 * The source of the names is therefore chosen once, by whether the resource bundle exists at the
 * first call.
 */
#include "src/browser/page/default_font_families.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <string_view>

#include "engine/base/memory/no_destructor.h"
#include "engine/ui/builtin_strings.h"
#include "engine/ui/resource_bundle.h"

namespace browser {
namespace {

// One default: where it goes, as "prefix.script", and the id of the string that holds the font's
// name.
struct FontEntry {
  const char* preference_name;
  int message_id;
};

// A row's message id is the base plus the row's position, so a row added in the middle shifts the
// offsets of all rows after it, and the strings must keep the same order.
constexpr std::array<FontEntry, 35> kFontTable{{
    {"fonts.cursive.Zyyy", ui::kDefaultFontMessageIdBase + 0},
    {"fonts.cursive.Arab", ui::kDefaultFontMessageIdBase + 1},
    {"fonts.cursive.Cyrl", ui::kDefaultFontMessageIdBase + 2},
    {"fonts.cursive.Grek", ui::kDefaultFontMessageIdBase + 3},
    {"fonts.cursive.Hans", ui::kDefaultFontMessageIdBase + 4},
    {"fonts.cursive.Hant", ui::kDefaultFontMessageIdBase + 5},
    {"fonts.cursive.Jpan", ui::kDefaultFontMessageIdBase + 6},
    {"fonts.fixed.Zyyy", ui::kDefaultFontMessageIdBase + 7},
    {"fonts.fixed.Arab", ui::kDefaultFontMessageIdBase + 8},
    {"fonts.fixed.Cyrl", ui::kDefaultFontMessageIdBase + 9},
    {"fonts.fixed.Grek", ui::kDefaultFontMessageIdBase + 10},
    {"fonts.fixed.Hans", ui::kDefaultFontMessageIdBase + 11},
    {"fonts.fixed.Hant", ui::kDefaultFontMessageIdBase + 12},
    {"fonts.fixed.Jpan", ui::kDefaultFontMessageIdBase + 13},
    {"fonts.sansserif.Zyyy", ui::kDefaultFontMessageIdBase + 14},
    {"fonts.sansserif.Arab", ui::kDefaultFontMessageIdBase + 15},
    {"fonts.sansserif.Cyrl", ui::kDefaultFontMessageIdBase + 16},
    {"fonts.sansserif.Grek", ui::kDefaultFontMessageIdBase + 17},
    {"fonts.sansserif.Hans", ui::kDefaultFontMessageIdBase + 18},
    {"fonts.sansserif.Hant", ui::kDefaultFontMessageIdBase + 19},
    {"fonts.sansserif.Jpan", ui::kDefaultFontMessageIdBase + 20},
    {"fonts.serif.Zyyy", ui::kDefaultFontMessageIdBase + 21},
    {"fonts.serif.Arab", ui::kDefaultFontMessageIdBase + 22},
    {"fonts.serif.Cyrl", ui::kDefaultFontMessageIdBase + 23},
    {"fonts.serif.Grek", ui::kDefaultFontMessageIdBase + 24},
    {"fonts.serif.Hans", ui::kDefaultFontMessageIdBase + 25},
    {"fonts.serif.Hant", ui::kDefaultFontMessageIdBase + 26},
    {"fonts.serif.Jpan", ui::kDefaultFontMessageIdBase + 27},
    {"fonts.standard.Zyyy", ui::kDefaultFontMessageIdBase + 28},
    {"fonts.standard.Arab", ui::kDefaultFontMessageIdBase + 29},
    {"fonts.standard.Cyrl", ui::kDefaultFontMessageIdBase + 30},
    {"fonts.standard.Grek", ui::kDefaultFontMessageIdBase + 31},
    {"fonts.standard.Hans", ui::kDefaultFontMessageIdBase + 32},
    {"fonts.standard.Hant", ui::kDefaultFontMessageIdBase + 33},
    {"fonts.standard.Jpan", ui::kDefaultFontMessageIdBase + 34},
}};
// Breaks the build when the table and the range of message ids differ in length.
static_assert(kFontTable.size() == ui::kDefaultFontMessageCount);

// Ties a prefix to a map through a pointer to member, so one loop can serve all five maps of
// whichever settings record it is given.
struct FamilyEntry {
  std::string_view prefix;
  content::ScriptFontFamilyMap content::WebPreferences::*map;
};

// Sorted by prefix, bytewise.
constexpr std::array<FamilyEntry, 5> kFamilies{{
    {"fonts.cursive", &content::WebPreferences::cursive_font_family_map},
    {"fonts.fixed", &content::WebPreferences::fixed_font_family_map},
    {"fonts.sansserif", &content::WebPreferences::sans_serif_font_family_map},
    {"fonts.serif", &content::WebPreferences::serif_font_family_map},
    {"fonts.standard", &content::WebPreferences::standard_font_family_map},
}};
// FindFamily searches by halves and could miss entries in an unsorted table, so the order is
// checked at compile time.
static_assert(std::is_sorted(kFamilies.begin(), kFamilies.end(),
                             [](const FamilyEntry& a, const FamilyEntry& b) { return a.prefix < b.prefix; }));

std::atomic<int> g_build_count{0};

// lower_bound gives the first entry not less than the prefix, which need not be equal to it:
// "fonts.math" lands on "fonts.sansserif", and the comparison turns that into null.
const FamilyEntry* FindFamily(std::string_view prefix) {
  auto found = std::lower_bound(kFamilies.begin(), kFamilies.end(), prefix,
                                [](const FamilyEntry& entry, std::string_view key) { return entry.prefix < key; });
  return found != kFamilies.end() && found->prefix == prefix ? &*found : nullptr;
}

content::WebPreferences BuildDefaults() {
  g_build_count.fetch_add(1);
  content::WebPreferences defaults;
  // Without a resource bundle the names come from the builtin strings. An id that has no builtin
  // string still gets an entry, with an empty font name.
  const bool has_strings = ui::ResourceBundle::HasSharedInstance();
  for (const FontEntry& entry : kFontTable) {
    const std::string_view name = entry.preference_name;
    // The last dot is the one that parts family and script. In "fonts.sansserif.Jpan" it is at
    // index 15, which gives "fonts.sansserif" and "Jpan"; the first dot would give "fonts", which
    // names no family.
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) continue;
    const FamilyEntry* family = FindFamily(name.substr(0, dot));
    if (!family) continue;
    std::u16string font;
    if (has_strings) {
      font = ui::ResourceBundle::GetSharedInstance().GetLocalizedString(entry.message_id);
    } else if (const std::u16string* builtin = ui::FindBuiltinString(entry.message_id)) {
      font = *builtin;
    }
    (defaults.*(family->map))[std::string(name.substr(dot + 1))] = std::move(font);
  }
  return defaults;
}

}  // namespace

void ApplyDefaultFontFamilies(content::WebPreferences* prefs) {
  // A function-local static is initialised once even when threads race for it, and NoDestructor
  // keeps the record from being destroyed at exit.
  static const base::NoDestructor<content::WebPreferences> defaults(BuildDefaults());
  for (const FamilyEntry& family : kFamilies) {
    content::ScriptFontFamilyMap& target = prefs->*(family.map);
    // Copies each font, as the shared record must stay intact for the next caller. A value the
    // target already has for the script is overwritten.
    for (const auto& [script, font] : (*defaults).*(family.map)) target[script] = font;
  }
}

int DefaultFontFamiliesBuildCountForTesting() { return g_build_count.load(); }

}  // namespace browser
