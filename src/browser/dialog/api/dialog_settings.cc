/*
 * Defines the settings structs' special members out of line; the starting values come from the
 * initializers in the header.
 */
#include "src/browser/dialog/api/dialog_settings.h"

namespace api {

DialogSettings::DialogSettings() = default;
// Declaring the copy operations suppresses the implicit moves, so std::move on a DialogSettings
// copies.
DialogSettings::DialogSettings(const DialogSettings&) = default;
DialogSettings& DialogSettings::operator=(const DialogSettings&) = default;
DialogSettings::~DialogSettings() = default;

MessageBoxSettings::MessageBoxSettings() = default;
MessageBoxSettings::~MessageBoxSettings() = default;

}  // namespace api
