// The engine's notices about a page that only report something: console messages, frames and views made and
// gone, the first layout, the pointer's target, zoom requests, context menus, sound and media, plugins gone,
// the input focus, the theme colour and icons, the developer tools' requests.

#include <set>
#include <string>
#include <vector>

#include "engine/base/strings/utf_string_conversions.h"
#include "engine/content/browser/render_frame_host.h"
#include "engine/content/browser/render_process_host.h"
#include "engine/content/browser/render_view_host.h"
#include "engine/content/common/content_client.h"
#include "src/binding/context_menu_converter.h"
#include "src/binding/dictionary.h"
#include "src/binding/lazy_frame_property.h"
#include "src/binding/util/color_util.h"
#include "src/browser/page/api/web_page.h"
#include "src/browser/page/api/web_page_event_names.h"

namespace api {

bool WebPage::DidAddMessageToConsole(content::WebContents* /*source*/, content::RenderFrameHost* /*frame*/,
                                     content::ConsoleMessageLevel level, const std::u16string& message, int32_t line_no,
                                     const std::u16string& source_id) {
  return Emit(page_events::kConsoleMessage, static_cast<int32_t>(level), message, line_no, source_id);
}

void WebPage::OnFirstNonEmptyLayout(content::RenderFrameHost* frame) {
  if (frame && web_contents() && frame == web_contents()->GetPrimaryMainFrame()) Emit(page_events::kReadyToShow);
}

void WebPage::UpdateTargetURL(content::WebContents* /*source*/, const net::Url& url) {
  Emit(page_events::kUpdateTargetUrl, url.spec());
}

void WebPage::ContentsZoomChange(bool zoom_in) {
  Emit(page_events::kZoomChanged, std::string(zoom_in ? page_events::kZoomIn : page_events::kZoomOut));
}

bool WebPage::HandleContextMenu(content::RenderFrameHost& /*frame*/, const content::ContextMenuParams& params) {
  Emit(page_events::kContextMenu, params);
  // The page's listeners show what menu they like; the engine has none of its own.
  return true;
}

void WebPage::OnAudioStateChanged(bool audible) {
  binding::WrapperContextScope scope(isolate_, this);
  if (!scope.entered()) return;
  binding::Dictionary details = binding::Dictionary::CreateEmpty(isolate_);
  details.Set(page_events::kAudibleKey, audible);
  Emit(page_events::kAudioStateChanged, details.GetHandle());
}

void WebPage::MediaStartedPlaying() { Emit(page_events::kMediaStartedPlaying); }

void WebPage::MediaStoppedPlaying() { Emit(page_events::kMediaPaused); }

void WebPage::PluginCrashed(const base::FilePath& plugin_path, int32_t /*plugin_pid*/) {
  // The plugin as the content client lists it; one it does not list has no name or version.
  std::u16string name;
  std::u16string version;
  if (content::ContentClient* client = content::GetContentClient()) {
    std::vector<content::ContentPluginInfo> plugins;
    client->AddPlugins(&plugins);
    for (const content::ContentPluginInfo& plugin : plugins) {
      if (plugin.path != plugin_path) continue;
      name = base::UTF8ToUTF16(plugin.name);
      version = base::UTF8ToUTF16(plugin.version);
      break;
    }
  }
  Emit(page_events::kPluginCrashed, name, version);
}

void WebPage::OnWebContentsFocused(content::RenderWidgetHost* /*widget*/) { Emit(page_events::kFocus); }

void WebPage::OnWebContentsLostFocus(content::RenderWidgetHost* /*widget*/) { Emit(page_events::kBlur); }

void WebPage::DidChangeThemeColor() {
  const std::optional<uint32_t> color = web_contents() ? web_contents()->GetThemeColor() : std::nullopt;
  binding::Locker locker(isolate_);
  v8::HandleScope handles(isolate_);
  v8::Local<v8::Value> value = v8::Null(isolate_);
  if (color) value = binding::Converter<std::string>::ToScript(isolate_, binding::util::ColorToRgbHexString(*color));
  Emit(page_events::kDidChangeThemeColor, value);
}

void WebPage::DidUpdateFaviconURL(content::RenderFrameHost* /*frame*/,
                                  const std::vector<content::FaviconURL>& candidates) {
  std::set<std::string> urls;
  for (const content::FaviconURL& candidate : candidates) {
    if (candidate.icon_type == content::FaviconURL::IconType::kFavicon) urls.insert(candidate.icon_url.spec());
  }
  Emit(page_events::kPageFaviconUpdated, std::vector<std::string>(urls.begin(), urls.end()));
}

void WebPage::DevToolsReloadPage() { Emit(page_events::kDevToolsReloadPage); }

void WebPage::DevToolsFocused() { Emit(page_events::kDevToolsFocused); }

}  // namespace api
