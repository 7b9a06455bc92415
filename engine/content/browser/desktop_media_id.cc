/*
 * Writes a media id as three colon-separated fields and reads that text back. ToString covers
 * screens, windows and pages, while Parse accepts only screens and windows, so a page's text does
 * not come back as an id.
 */
#include "engine/content/browser/desktop_media_id.h"

#include <string_view>
#include <vector>

#include "engine/base/strings/string_number_conversions.h"
#include "engine/base/strings/string_split.h"

namespace content {
namespace {

constexpr char kScreenPrefix[] = "screen";
constexpr char kWindowPrefix[] = "window";
constexpr char kWebContentsPrefix[] = "web-contents";

}  // namespace

std::string DesktopMediaID::ToString() const {
  if (type == Type::kNone) return std::string();
  if (type == Type::kWebContents) {
    return std::string(kWebContentsPrefix) + ":" + base::NumberToString(web_contents_id.render_process_id) + ":" +
           base::NumberToString(web_contents_id.main_render_frame_id);
  }
  return std::string(type == Type::kScreen ? kScreenPrefix : kWindowPrefix) + ":" +
         base::NumberToString(static_cast<long long>(id)) + ":" +
         base::NumberToString(static_cast<long long>(window_id));
}

std::optional<DesktopMediaID> DesktopMediaID::Parse(const std::string& text) {
  // Empty pieces are kept so that the count is exact: "window:65552" gives two parts and is
  // refused here, while "window:65552:" gives three and is refused below, because an empty part is
  // no number.
  const std::vector<std::string> parts = base::SplitString(text, ":", base::KEEP_WHITESPACE, base::SPLIT_WANT_ALL);
  if (parts.size() != 3) return std::nullopt;
  DesktopMediaID media_id;
  if (parts[0] == kScreenPrefix) {
    media_id.type = Type::kScreen;
  } else if (parts[0] == kWindowPrefix) {
    media_id.type = Type::kWindow;
  } else {
    return std::nullopt;
  }
  if (!base::StringToInt64(parts[1], &media_id.id) || !base::StringToInt64(parts[2], &media_id.window_id))
    return std::nullopt;
  return media_id;
}

}  // namespace content
