#pragma once

// The embedder's part of a page's engine settings on its way to the renderer with every frame the main
// process makes there: written as a JSON object of booleans, read back into the frame's web::FrameSettings.
// A key that is missing or not a boolean reads as false. The object also carries the page's font families
// ("fontFamilies": {family: {script: font}}) and its image animation policy ("animationPolicy"), which the
// stand-in renderer keeps as sent, and whether the system asks for dark colours ("prefersDarkColors"), which
// the page's media queries see.

#include <string>
#include <string_view>

#include "engine/base/values/values.h"
#include "engine/content/common/web_preferences.h"
#include "engine/renderer/web/frame.h"

namespace content {

std::string FrameSettingsToJson(const WebPreferences& preferences);
web::FrameSettings FrameSettingsFromJson(std::string_view json);
bool PrefersDarkColorsFromJson(std::string_view json);
// The settings a frame holds, under the keys they travel with (a renderer's dump of its frames).
base::Value::Dict FrameSettingsToDict(const web::FrameSettings& settings);

}  // namespace content
