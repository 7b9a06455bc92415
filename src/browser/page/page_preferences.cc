/*
 * Turns the application's options for a page into settings, and passes them on as renderer command
 * line switches, as a dictionary of values and as engine preferences. CreateFor hangs the object
 * on its engine page, and the constructor enters it in a process-wide list that
 * GetWebContentsForProcess searches. Merge resets the settings to their defaults before it reads
 * the options, so nothing set by an earlier merge carries over. The renderer dictionary is a
 * snapshot, taken at the end of a merge and again when switches are appended.
 */
#include "src/browser/page/page_preferences.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>
#include <utility>

#include "engine/base/logging.h"
#include "engine/base/memory/no_destructor.h"
#include "engine/base/task/main_thread.h"
#include "engine/content/browser/render_process_host.h"
#include "engine/content/browser/web_contents.h"
#include "engine/content/common/content_switches.h"
#include "engine/content/common/renderer_preferences.h"
#include "engine/content/common/web_preferences.h"
#include "src/binding/current_environment.h"
#include "src/binding/file_path_converter.h"
#include "src/binding/lookup_enum_by_name.h"
#include "src/binding/util/color_util.h"
#include "src/browser/window/platform_window.h"
#include "src/browser/window/platform_window_options.h"
#include "src/runtime/page_switches.h"
#include "src/runtime/process_warning.h"

namespace browser {
namespace {

// The numbers go unchanged into the engine's autoplay preference. SetDefaults stores 0, so a page
// without the option behaves as with "no-user-gesture-required".
constexpr std::array<binding::EnumNameEntry, 3> kAutoplayPolicyNames{{
    binding::EnumName("document-user-activation-required", 2),
    binding::EnumName("no-user-gesture-required", 0),
    binding::EnumName("user-gesture-required", 1),
}};
// A name added out of order stops the build here. The order is that of the strings, not of the
// numbers beside them.
static_assert(binding::IsSortedByName(kAutoplayPolicyNames));

constexpr std::array<binding::EnumNameEntry, 4> kScriptCacheOptionNames{{
    binding::EnumName("bypassHeatCheck", 2),
    binding::EnumName("bypassHeatCheckAndEagerCompile", 3),
    binding::EnumName("code", 1),
    binding::EnumName("none", 0),
}};
static_assert(binding::IsSortedByName(kScriptCacheOptionNames));

// Used by SetImageAnimationPolicy; Merge reads no option for it.
constexpr std::array<binding::EnumNameEntry, 3> kImageAnimationPolicyNames{{
    binding::EnumName("animate", static_cast<int32_t>(PagePreferences::ImageAnimationPolicy::kAnimate)),
    binding::EnumName("animateOnce", static_cast<int32_t>(PagePreferences::ImageAnimationPolicy::kAnimateOnce)),
    binding::EnumName("noAnimation", static_cast<int32_t>(PagePreferences::ImageAnimationPolicy::kNoAnimation)),
}};
static_assert(binding::IsSortedByName(kImageAnimationPolicyNames));

// Given once per page: the application turned two protections off with one option.
constexpr char kWebSecurityOffWarning[] =
    "webSecurity is off: the page loads other origins' resources without their consent and, unless "
    "allowRunningInsecureContent is false, runs insecure content";
constexpr char kSecurityWarningType[] = "SecurityWarning";

// The list is never destroyed, so preferences that die late in the process's shutdown can still
// take themselves out of it.
std::vector<PagePreferences*>& Instances() {
  static base::NoDestructor<std::vector<PagePreferences*>> instances;
  return *instances;
}

// Only the address matters, as the key of the user data; the value is not read.
const int kUserDataKey = 0;

// The generic families in the order in which their fonts are applied, with their maps.
struct FontFamilyTarget {
  const char* name;
  // A pointer to member lets one loop in OverrideWebkitPrefs write to seven different maps.
  content::ScriptFontFamilyMap content::WebPreferences::*map;
};
// A family name outside this table is still read into the preferences, but no font is applied for
// it.
constexpr std::array<FontFamilyTarget, 7> kFontFamilyTargets{{
    {"standard", &content::WebPreferences::standard_font_family_map},
    {"serif", &content::WebPreferences::serif_font_family_map},
    {"sansSerif", &content::WebPreferences::sans_serif_font_family_map},
    {"monospace", &content::WebPreferences::fixed_font_family_map},
    {"cursive", &content::WebPreferences::cursive_font_family_map},
    {"fantasy", &content::WebPreferences::fantasy_font_family_map},
    {"math", &content::WebPreferences::math_font_family_map},
}};

// Reads an object of strings into `families` in the object's property order. The map is emptied first; a
// value that is not a string stops the reading there, keeping what came before it, and answers false.
bool ReadFontFamilies(binding::Dictionary& options, std::map<std::string, std::u16string>* families) {
  binding::Dictionary object;
  if (!options.Get(kDefaultFontFamilyOption, &object)) return false;
  families->clear();
  v8::Isolate* isolate = options.isolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> names;
  // Converting keys to strings matters for a property named like an array index, which V8 would
  // otherwise list as a number.
  if (!object.GetHandle()
           ->GetOwnPropertyNames(context, v8::ONLY_ENUMERABLE, v8::KeyConversionMode::kConvertToString)
           .ToLocal(&names)) {
    return false;
  }
  for (uint32_t i = 0; i < names->Length(); ++i) {
    v8::Local<v8::Value> name;
    std::string family;
    if (!names->Get(context, i).ToLocal(&name) || !binding::ConvertFromScript(isolate, name, &family)) return false;
    std::u16string font;
    // For serif "A", then math with an unreadable value, then cursive "B", the map ends up with
    // serif alone.
    if (!object.Get(family, &font)) return false;
    (*families)[family] = std::move(font);
  }
  return true;
}

// Leaves `out` as it was when the option cannot be read, so an empty optional keeps meaning that
// the application set nothing.
template <typename T>
void GetOptional(binding::Dictionary& options, std::string_view key, std::optional<T>* out) {
  T value{};
  if (options.Get(key, &value)) *out = std::move(value);
}

}  // namespace

PagePreferences::PagePreferences(content::WebContents* web_contents, binding::Dictionary options)
    : web_contents_(web_contents) {
  DCHECK_ON_MAIN_THREAD();
  SetDefaults();
  // The list holds the bare address, which stays valid because the destructor takes it out again.
  Instances().push_back(this);
  Merge(std::move(options));
}

PagePreferences::~PagePreferences() {
  DCHECK_ON_MAIN_THREAD();
  std::erase(Instances(), this);
}

// This is the live list, not a copy: creating or destroying preferences while iterating over it
// invalidates the iteration.
const std::vector<PagePreferences*>& PagePreferences::GetAll() { return Instances(); }

PagePreferences* PagePreferences::CreateFor(content::WebContents* web_contents, binding::Dictionary options) {
  CHECK(web_contents);
  auto owned = std::make_unique<PagePreferences>(web_contents, std::move(options));
  PagePreferences* preferences = owned.get();
  // Ownership passes to the engine page here, so the returned pointer is borrowed and must not be
  // used after the page drops its user data.
  web_contents->SetUserData(UserDataKey(), std::move(owned));
  return preferences;
}

const void* PagePreferences::UserDataKey() { return &kUserDataKey; }

PagePreferences* PagePreferences::FromWebContents(content::WebContents* web_contents) {
  if (!web_contents) return nullptr;
  // The cast is unchecked, so nothing but a PagePreferences may be stored under this key. A page
  // without preferences gives null.
  return static_cast<PagePreferences*>(web_contents->GetUserData(UserDataKey()));
}

// Compares the process of the primary main frame, so a process that hosts only sub-frames of a
// page finds nothing. When several pages share a process, the one whose preferences were created
// first is returned.
content::WebContents* PagePreferences::GetWebContentsForProcess(int process_id) {
  for (PagePreferences* preferences : Instances()) {
    content::WebContents* web_contents = preferences->web_contents_;
    if (!web_contents) continue;
    content::RenderProcessHost* process = web_contents->GetPrimaryMainFrameProcess();
    if (process && process->GetID() == process_id) return web_contents;
  }
  return nullptr;
}

// The flag for the web security warning is deliberately absent from this list: resetting it would
// repeat the warning at every merge. Optionals are emptied, which for font sizes and the encoding
// leaves the engine's own values in force.
void PagePreferences::SetDefaults() {
  plugins_ = false;
  experimental_features_ = false;
  script_runtime_in_page_ = false;
  script_runtime_in_sub_frames_ = false;
  script_runtime_in_workers_ = false;
  no_window_full_screen_ = false;
  embedded_view_element_ = false;
  // Empty means undecided; IsSandboxed then derives the answer from the script runtime settings.
  sandbox_.reset();
  context_isolation_ = true;
  javascript_ = true;
  images_ = true;
  text_areas_are_resizable_ = true;
  webgl_ = true;
  preferred_size_mode_ = false;
  web_security_ = true;
  insecure_content_ = false;
  offscreen_ = false;
  navigate_on_drag_drop_ = false;
  autoplay_policy_ = 0;
  default_font_families_.clear();
  default_font_size_.reset();
  default_monospace_font_size_.reset();
  minimum_font_size_.reset();
  default_encoding_.reset();
  is_webview_ = false;
  additional_arguments_.clear();
  command_line_switches_.clear();
  disable_popups_ = false;
  disable_dialogs_ = false;
  safe_dialogs_ = false;
  safe_dialogs_message_.reset();
  ignore_menu_shortcuts_ = false;
  background_color_.reset();
  image_animation_policy_ = ImageAnimationPolicy::kAnimate;
  enable_web_features_.reset();
  disable_web_features_.reset();
  preload_path_.reset();
  script_cache_options_ = 0;
  frame_companion_ = true;
}

// The defaults must come first, because a missing option is expected to leave its field untouched.
// Some reads also depend on earlier ones, so their order matters: insecure content on web
// security, and the background colour on its three sources.
void PagePreferences::Merge(binding::Dictionary options) {
  SetDefaults();
  v8::Isolate* isolate = options.isolate();

  options.Get(kPluginsOption, &plugins_);
  options.Get(kExperimentalFeaturesOption, &experimental_features_);
  options.Get(kScriptRuntimeInPageOption, &script_runtime_in_page_);
  options.Get(kScriptRuntimeInSubFramesOption, &script_runtime_in_sub_frames_);
  options.Get(kScriptRuntimeInWorkersOption, &script_runtime_in_workers_);
  options.Get(kNoWindowFullScreenOption, &no_window_full_screen_);
  options.Get(kEmbeddedViewElementOption, &embedded_view_element_);
  GetOptional(options, kSandboxOption, &sandbox_);

  options.Get(kContextIsolationOption, &context_isolation_);
  options.Get(kJavascriptOption, &javascript_);
  options.Get(kImagesOption, &images_);
  options.Get(kTextAreasAreResizableOption, &text_areas_are_resizable_);
  options.Get(kWebglOption, &webgl_);
  options.Get(kPreferredSizeModeOption, &preferred_size_mode_);
  options.Get(kWebSecurityOption, &web_security_);

  // An explicit value wins; otherwise insecure content follows web security. With webSecurity
  // false and no insecure content option the result is true, with an explicit false it stays
  // false, and with webSecurity on and no option it is false.
  if (!options.Get(kInsecureContentOption, &insecure_content_) && !web_security_) insecure_content_ = true;
  if (!web_security_ && !web_security_warning_given_) {
    // The application asked for it; it is told once what it gets.
    web_security_warning_given_ = true;
    LOG(WARNING) << kWebSecurityOffWarning;
    // The log line above is written in any case; the script side is told as well when there is an
    // isolate with a current environment.
    if (isolate) {
      if (node::Environment* environment = binding::CurrentEnvironment(isolate)) {
        runtime::EmitProcessWarning(environment, kWebSecurityOffWarning, kSecurityWarningType);
      }
    }
  }

  options.Get(kOffscreenOption, &offscreen_);
  options.Get(kNavigateOnDragDropOption, &navigate_on_drag_drop_);

  v8::Local<v8::Value> autoplay;
  // The raw value is fetched first and then matched against the names, so "user-gesture-required"
  // stores 1.
  if (options.Get(kAutoplayPolicyOption, &autoplay)) {
    binding::LookupEnumByName(isolate, autoplay, kAutoplayPolicyNames, &autoplay_policy_);
  }
  // The result is ignored on purpose: families read before a bad value still count, and a missing
  // option leaves the map empty as SetDefaults made it.
  ReadFontFamilies(options, &default_font_families_);
  GetOptional(options, kDefaultFontSizeOption, &default_font_size_);
  GetOptional(options, kDefaultMonospaceFontSizeOption, &default_monospace_font_size_);
  GetOptional(options, kMinimumFontSizeOption, &minimum_font_size_);
  GetOptional(options, kDefaultEncodingOption, &default_encoding_);
  options.Get(kAdditionalArgumentsOption, &additional_arguments_);
  options.Get(kCommandLineSwitchesOption, &command_line_switches_);
  options.Get(kDisablePopupsOption, &disable_popups_);
  options.Get(kDisableDialogsOption, &disable_dialogs_);
  options.Get(kSafeDialogsOption, &safe_dialogs_);

  bool transparent = false;
  // Zero has no alpha, so it is fully transparent. This is the weakest source: a colour read below
  // replaces it even when the transparent option is on.
  if (options.Get(kTransparentOption, &transparent) && transparent) background_color_ = 0u;
  std::string color;
  // A window hands its own colour on privately; a colour of the preferences themselves wins over it.
  if (options.GetHidden(kBackgroundColorOption, &color)) background_color_ = binding::util::ParseCssColor(color);
  if (options.Get(kBackgroundColorOption, &color)) background_color_ = binding::util::ParseCssColor(color);

  GetOptional(options, kSafeDialogsMessageOption, &safe_dialogs_message_);
  options.Get(kIgnoreMenuShortcutsOption, &ignore_menu_shortcuts_);
  GetOptional(options, kEnableWebFeaturesOption, &enable_web_features_);
  GetOptional(options, kDisableWebFeaturesOption, &disable_web_features_);

  std::string preload;
  // A relative path is logged and not stored, so the preload path stays empty and the merge
  // carries on with the remaining options.
  if (options.Get(kPreloadOption, &preload)) {
    base::FilePath path(preload);
    if (path.IsAbsolute()) {
      preload_path_ = std::move(path);
    } else {
      LOG(ERROR) << kRelativePreloadError;
    }
  }

  std::string type;
  // Assigned on both outcomes: a missing type and a type with other text both give false.
  is_webview_ = options.Get(kTypeOption, &type) && type == runtime::kWebViewTypeText;

  v8::Local<v8::Value> cache_options;
  if (options.Get(kScriptCacheOptionsOption, &cache_options)) {
    binding::LookupEnumByName(isolate, cache_options, kScriptCacheOptionNames, &script_cache_options_);
  }
  options.Get(kSpellcheckOption, &frame_companion_);

  // Has to follow the reads above, since it copies the fields as they stand now.
  BuildRendererDictionary();
}

// An explicit sandbox option decides alone. Without one, the script runtime in the page or in
// workers turns the sandbox off, so the defaults give true. The runtime in sub-frames plays no
// part here.
bool PagePreferences::IsSandboxed() const {
  if (sandbox_) return *sandbox_;
  if (script_runtime_in_page_) return false;
  return !script_runtime_in_workers_;
}

void PagePreferences::AppendCommandLineSwitches(base::CommandLine* command_line, bool for_child_frame) {
  if (experimental_features_) command_line->AppendSwitch(content::kEnableExperimentalWebPlatformFeaturesSwitch);

  // A child frame is sandboxed unless the script runtime is enabled for sub-frames. With the
  // runtime in the page, none in sub-frames and no sandbox option, a main frame's process goes to
  // the branch below while a child frame's gets the sandbox.
  if (IsSandboxed() || (for_child_frame && !script_runtime_in_sub_frames_)) {
    command_line->AppendSwitch(content::kEnableSandboxSwitch);
  } else if (!command_line->HasSwitch(content::kEnableSandboxSwitch)) {
    command_line->AppendSwitch(content::kNoSandboxSwitch);
    command_line->AppendSwitch(content::kNoZygoteSwitch);
  }

  for (const std::string& argument : additional_arguments_) {
    // Arguments are appended as they are, whereas the names in the next loop become switches.
    // Empty strings are skipped in both.
    if (!argument.empty()) command_line->AppendArg(argument);
  }
  for (const std::string& name : command_line_switches_) {
    if (!name.empty()) command_line->AppendSwitch(name);
  }
  // Tests whether the option was given, not whether it has text, so an empty string still adds the
  // switch.
  if (enable_web_features_) command_line->AppendSwitchASCII(content::kEnableWebFeaturesSwitch, *enable_web_features_);
  if (disable_web_features_) {
    command_line->AppendSwitchASCII(content::kDisableWebFeaturesSwitch, *disable_web_features_);
  }
  if (script_runtime_in_workers_) command_line->AppendSwitch(runtime::kScriptRuntimeInWorkerSwitch);

  // Taken again so that the dictionary matches the settings at the time the switches are made.
  BuildRendererDictionary();
}

void PagePreferences::BuildRendererDictionary() {
  base::Value::Dict dictionary;
  dictionary.Set(kScriptRuntimeInPageOption, script_runtime_in_page_);
  dictionary.Set(kScriptRuntimeInSubFramesOption, script_runtime_in_sub_frames_);
  // Holds the derived answer instead of the raw option, so an undecided sandbox becomes a definite
  // true or false. The child frame rule of AppendCommandLineSwitches is not included.
  dictionary.Set(kSandboxOption, IsSandboxed());
  dictionary.Set(kContextIsolationOption, context_isolation_);
  dictionary.Set(kJavascriptOption, javascript_);
  dictionary.Set(kEmbeddedViewElementOption, embedded_view_element_);
  dictionary.Set(kDisablePopupsOption, disable_popups_);
  dictionary.Set(kWebSecurityOption, web_security_);
  dictionary.Set(kInsecureContentOption, insecure_content_);
  dictionary.Set(kExperimentalFeaturesOption, experimental_features_);
  // An unset option and an empty one look the same in the dictionary.
  dictionary.Set(kEnableWebFeaturesOption, enable_web_features_.value_or(std::string()));
  dictionary.Set(kDisableDialogsOption, disable_dialogs_);
  dictionary.Set(kSafeDialogsOption, safe_dialogs_);
  dictionary.Set(kSafeDialogsMessageOption, safe_dialogs_message_.value_or(std::string()));
  // The whole dictionary is replaced, so no entry of the previous snapshot remains.
  last_renderer_dictionary_ = std::move(dictionary);
}

// Copies the settings into the engine's structs without changing this object. Plain fields
// overwrite what the engine had; optional ones do so only when the application gave a value.
void PagePreferences::OverrideWebkitPrefs(content::WebPreferences* prefs,
                                          content::RendererPreferences* renderer_prefs) const {
  prefs->javascript_enabled = javascript_;
  prefs->images_enabled = images_;
  prefs->animation_policy = static_cast<int32_t>(image_animation_policy_);
  prefs->text_areas_are_resizable = text_areas_are_resizable_;
  prefs->autoplay_policy = autoplay_policy_;
  renderer_prefs->can_accept_load_drops = navigate_on_drag_drop_;
  // One option governs both WebGL versions.
  prefs->webgl1_enabled = webgl_;
  prefs->webgl2_enabled = webgl_;
  prefs->web_security_enabled = web_security_;
  prefs->allow_running_insecure_content = insecure_content_;

  if (!default_font_families_.empty()) {
    for (const FontFamilyTarget& target : kFontFamilyTargets) {
      auto font = default_font_families_.find(target.name);
      // Only the common script's entry is replaced. For "monospace" with font "X", the fixed map's
      // common entry becomes "X", and fonts for particular scripts stay as they were.
      if (font != default_font_families_.end()) (prefs->*target.map)[content::kCommonScript] = font->second;
    }
  }
  if (default_font_size_) prefs->default_font_size = *default_font_size_;
  if (default_monospace_font_size_) prefs->default_fixed_font_size = *default_monospace_font_size_;
  if (minimum_font_size_) prefs->minimum_font_size = *minimum_font_size_;
  if (default_encoding_) prefs->default_encoding = *default_encoding_;

  prefs->context_isolation = context_isolation_;
  prefs->is_webview = is_webview_;
  // Asked afresh on every call, so the value is the window's state at that moment and does not
  // follow later changes by itself.
  prefs->embedder_window_hidden = IsEmbedderWindowHidden();
  prefs->offscreen = offscreen_;
  prefs->script_runtime_in_page = script_runtime_in_page_;
  prefs->script_runtime_in_workers = script_runtime_in_workers_;
  prefs->script_runtime_in_sub_frames = script_runtime_in_sub_frames_;
  prefs->frame_companion = frame_companion_;
  prefs->plugins = plugins_;
  prefs->embedded_view_element = embedded_view_element_;
  prefs->script_cache_options = script_cache_options_;
}

bool PagePreferences::IsEmbedderWindowHidden() const {
  // Without a source, or when the source has no window, the page counts as not hidden. A minimized
  // window counts as hidden even if it reports itself visible.
  browser::PlatformWindow* window = embedder_window_source_ ? embedder_window_source_.Run() : nullptr;
  return window && (!window->IsVisible() || window->IsMinimized());
}

bool PagePreferences::SetImageAnimationPolicy(std::string_view policy) {
  const binding::EnumNameEntry* entry = binding::FindEnumEntry(kImageAnimationPolicyNames, policy);
  // An unknown name changes nothing and answers false. An accepted policy is only stored here: it
  // reaches the engine with the next OverrideWebkitPrefs, and a later Merge sets it back to
  // kAnimate.
  if (!entry) return false;
  image_animation_policy_ = static_cast<ImageAnimationPolicy>(entry->value);
  return true;
}

}  // namespace browser
