#pragma once

// The web preferences of one page: what an application says about a page when it creates it (script runtime
// where, sandbox, isolation, fonts, colours, preload, renderer arguments, engine settings), read from the
// page's options object.
//
// The record hangs on its engine page as user data (the engine page owns it, so whoever holds the engine page
// finds it) and is listed process-wide in creation order, so that the browser client finds the page of a
// renderer that is starting. It is applied twice:
//
//   - when the engine launches a renderer for the page, AppendCommandLineSwitches adds the page's switches;
//   - whenever the engine computes the page's settings, OverrideWebkitPrefs writes the page's values over
//     the engine's and the embedder's fixed ones, so the page's win.
//
// Merging again (a view's options over an existing page) starts from the defaults: options not repeated
// are lost.
//
// Main thread only: the list and every record are made, read and destroyed there.

#include <v8.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/files/file_path.h"
#include "engine/base/functional/callback.h"
#include "engine/base/memory/supports_user_data.h"
#include "engine/base/process/command_line.h"
#include "engine/base/values/values.h"
#include "src/binding/dictionary.h"

namespace content {
class WebContents;
struct RendererPreferences;
struct WebPreferences;
}  // namespace content

namespace browser {
class PlatformWindow;
}

namespace browser {

// Option keys, also the keys of the renderer dictionary.
inline constexpr char kPluginsOption[] = "plugins";
inline constexpr char kExperimentalFeaturesOption[] = "experimentalFeatures";
inline constexpr char kScriptRuntimeInPageOption[] = "nodeIntegration";
inline constexpr char kScriptRuntimeInSubFramesOption[] = "nodeIntegrationInSubFrames";
inline constexpr char kScriptRuntimeInWorkersOption[] = "nodeIntegrationInWorker";
inline constexpr char kNoWindowFullScreenOption[] = "disableHtmlFullscreenWindowResize";
inline constexpr char kEmbeddedViewElementOption[] = "webviewTag";
inline constexpr char kSandboxOption[] = "sandbox";
inline constexpr char kContextIsolationOption[] = "contextIsolation";
inline constexpr char kJavascriptOption[] = "javascript";
inline constexpr char kImagesOption[] = "images";
inline constexpr char kTextAreasAreResizableOption[] = "textAreasAreResizable";
inline constexpr char kWebglOption[] = "webgl";
inline constexpr char kPreferredSizeModeOption[] = "enablePreferredSizeMode";
inline constexpr char kWebSecurityOption[] = "webSecurity";
inline constexpr char kInsecureContentOption[] = "allowRunningInsecureContent";
inline constexpr char kOffscreenOption[] = "offscreen";
inline constexpr char kNavigateOnDragDropOption[] = "navigateOnDragDrop";
inline constexpr char kAutoplayPolicyOption[] = "autoplayPolicy";
inline constexpr char kDefaultFontFamilyOption[] = "defaultFontFamily";
inline constexpr char kDefaultFontSizeOption[] = "defaultFontSize";
inline constexpr char kDefaultMonospaceFontSizeOption[] = "defaultMonospaceFontSize";
inline constexpr char kMinimumFontSizeOption[] = "minimumFontSize";
inline constexpr char kDefaultEncodingOption[] = "defaultEncoding";
inline constexpr char kTypeOption[] = "type";
inline constexpr char kAdditionalArgumentsOption[] = "additionalArguments";
inline constexpr char kCommandLineSwitchesOption[] = "commandLineSwitches";
inline constexpr char kDisablePopupsOption[] = "disablePopups";
inline constexpr char kDisableDialogsOption[] = "disableDialogs";
inline constexpr char kSafeDialogsOption[] = "safeDialogs";
inline constexpr char kSafeDialogsMessageOption[] = "safeDialogsMessage";
inline constexpr char kIgnoreMenuShortcutsOption[] = "ignoreMenuShortcuts";
inline constexpr char kEnableWebFeaturesOption[] = "enableWebFeatures";
inline constexpr char kDisableWebFeaturesOption[] = "disableWebFeatures";
inline constexpr char kPreloadOption[] = "preload";
inline constexpr char kScriptCacheOptionsOption[] = "v8CacheOptions";
inline constexpr char kSpellcheckOption[] = "spellcheck";

// Logged (as an error) for a preload path that is not absolute; the page then has no preload of its own.
inline constexpr char kRelativePreloadError[] = "preload script must have absolute path.";

class PagePreferences : public base::SupportsUserData::Data {
 public:
  // Image animation policies (SetImageAnimationPolicy).
  enum class ImageAnimationPolicy : int32_t { kAnimate = 0, kAnimateOnce = 1, kNoAnimation = 2 };

  // Makes the record of `web_contents` from `options`, attaches it (the engine page owns it from then on) and
  // lists it. `web_contents` may be null only in tests of the record alone.
  PagePreferences(content::WebContents* web_contents, binding::Dictionary options);
  PagePreferences(const PagePreferences&) = delete;
  PagePreferences& operator=(const PagePreferences&) = delete;
  ~PagePreferences() override;

  // Makes the record of `web_contents` from `options` and attaches it; the engine page owns it.
  static PagePreferences* CreateFor(content::WebContents* web_contents, binding::Dictionary options);
  // The key of the record among the engine page's user data.
  static const void* UserDataKey();
  // The record attached to `web_contents`; null for none and for a null page.
  static PagePreferences* FromWebContents(content::WebContents* web_contents);
  // The engine page of the oldest listed record whose page's main frame runs in renderer `process_id`, or null.
  static content::WebContents* GetWebContentsForProcess(int process_id);
  // Every live record, oldest first.
  static const std::vector<PagePreferences*>& GetAll();

  // Resets every field, reads `options`, then rebuilds the renderer dictionary.
  void Merge(binding::Dictionary options);
  void SetDefaults();

  // The sandbox decision: the sandbox option when given, else off with the script runtime in the page and
  // else on unless the runtime runs in workers.
  bool IsSandboxed() const;

  // Adds the page's switches to a renderer's command line; `for_child_frame` when the process was started for
  // a frame that is not a main frame.
  void AppendCommandLineSwitches(base::CommandLine* command_line, bool for_child_frame);
  // Writes the page's values over the engine's settings and renderer preferences.
  void OverrideWebkitPrefs(content::WebPreferences* prefs, content::RendererPreferences* renderer_prefs) const;

  // "animate", "animateOnce" or "noAnimation", exactly; false, and nothing changed, for any other text.
  bool SetImageAnimationPolicy(std::string_view policy);

  // The dictionary that the last merge or command line built.
  void BuildRendererDictionary();
  const base::Value::Dict& last_renderer_dictionary() const { return last_renderer_dictionary_; }

  content::WebContents* web_contents() const { return web_contents_; }
  bool plugins() const { return plugins_; }
  bool experimental_features() const { return experimental_features_; }
  bool script_runtime_in_page() const { return script_runtime_in_page_; }
  bool script_runtime_in_sub_frames() const { return script_runtime_in_sub_frames_; }
  bool script_runtime_in_workers() const { return script_runtime_in_workers_; }
  bool no_window_full_screen() const { return no_window_full_screen_; }
  bool embedded_view_element() const { return embedded_view_element_; }
  std::optional<bool> sandbox() const { return sandbox_; }
  bool context_isolation() const { return context_isolation_; }
  bool preferred_size_mode() const { return preferred_size_mode_; }
  bool web_security() const { return web_security_; }
  bool insecure_content() const { return insecure_content_; }
  bool offscreen() const { return offscreen_; }
  void set_offscreen(bool offscreen) { offscreen_ = offscreen; }
  bool disable_popups() const { return disable_popups_; }
  bool ignore_menu_shortcuts() const { return ignore_menu_shortcuts_; }
  void set_ignore_menu_shortcuts(bool ignore) { ignore_menu_shortcuts_ = ignore; }
  std::optional<uint32_t> background_color() const { return background_color_; }
  // Written by the windows and views that show the page when they change its colour.
  void set_background_color(std::optional<uint32_t> color) { background_color_ = color; }
  ImageAnimationPolicy image_animation_policy() const { return image_animation_policy_; }
  const std::optional<base::FilePath>& preload_path() const { return preload_path_; }
  bool is_webview() const { return is_webview_; }
  bool frame_companion() const { return frame_companion_; }
  // The window that shows the page's embedder, asked whenever the engine settings are made (null: none).
  using EmbedderWindowSource = base::RepeatingCallback<browser::PlatformWindow*()>;
  void set_embedder_window_source(EmbedderWindowSource source) { embedder_window_source_ = std::move(source); }

 private:
  // Whether the window of the page's embedder is hidden or minimized (the embedder-window byte).
  bool IsEmbedderWindowHidden() const;

  EmbedderWindowSource embedder_window_source_;
  // Fields in their order; defaults as SetDefaults gives them.
  content::WebContents* web_contents_;
  bool plugins_;
  bool experimental_features_;
  bool script_runtime_in_page_;
  bool script_runtime_in_sub_frames_;
  bool script_runtime_in_workers_;
  bool no_window_full_screen_;
  bool embedded_view_element_;
  std::optional<bool> sandbox_;
  bool context_isolation_;
  bool javascript_;
  bool images_;
  bool text_areas_are_resizable_;
  bool webgl_;
  bool preferred_size_mode_;
  bool web_security_;
  bool insecure_content_;
  bool offscreen_;
  bool navigate_on_drag_drop_;
  int32_t autoplay_policy_;
  std::map<std::string, std::u16string> default_font_families_;
  std::optional<int32_t> default_font_size_;
  std::optional<int32_t> default_monospace_font_size_;
  std::optional<int32_t> minimum_font_size_;
  std::optional<std::string> default_encoding_;
  bool is_webview_;
  std::vector<std::string> additional_arguments_;
  std::vector<std::string> command_line_switches_;
  bool disable_popups_;
  bool disable_dialogs_;
  bool safe_dialogs_;
  std::optional<std::string> safe_dialogs_message_;
  bool ignore_menu_shortcuts_;
  std::optional<uint32_t> background_color_;
  ImageAnimationPolicy image_animation_policy_;
  std::optional<std::string> enable_web_features_;
  std::optional<std::string> disable_web_features_;
  std::optional<base::FilePath> preload_path_;
  int32_t script_cache_options_;
  bool frame_companion_;
  base::Value::Dict last_renderer_dictionary_;
  // Web security off is worth one warning per page, however often the page's options are merged.
  bool web_security_warning_given_ = false;
};

}  // namespace browser
