/*
 * Splits an accelerator text at the separator and folds the parts into one key code and a set of
 * modifier flags. Each part goes through KeyCodeFromString, and ModifierOf then decides whether
 * the code adds a flag or becomes the key. The output is written only once the whole text has been
 * read and a key found.
 */
#include "engine/ui/accelerators/parse_accelerator.h"

#include <optional>

#include "engine/base/logging.h"
#include "engine/base/strings/string_util.h"
#include "engine/ui/accelerators/key_code_from_string.h"
#include "engine/ui/events/event_constants.h"

namespace ui {

namespace {

// The modifier a key code stands for, or EF_NONE.
int32_t ModifierOf(KeyboardCode key_code) {
  switch (key_code) {
    case VKEY_SHIFT:
      return EF_SHIFT_DOWN;
    case VKEY_CONTROL:
      return EF_CONTROL_DOWN;
    case VKEY_MENU:
      return EF_ALT_DOWN;
    case VKEY_LWIN:
      return EF_COMMAND_DOWN;
    case VKEY_ALTGR:
      return EF_ALTGR_DOWN;
    default:
      return EF_NONE;
  }
}

}  // namespace

bool ParseAccelerator(std::string_view text, Accelerator* accelerator) {
  if (!base::IsStringASCII(text)) {
    LOG(ERROR) << "Accelerator text is not ASCII: \"" << text << "\"";
    return false;
  }

  KeyboardCode key = VKEY_UNKNOWN;
  int32_t modifiers = EF_NONE;
  std::optional<char16_t> shifted_char;
  size_t start = 0;
  // A start equal to the size is still valid for substr and gives an empty part, which is skipped:
  // "Ctrl+" takes two passes, the empty text one.
  while (start <= text.size()) {
    size_t end = text.find(kAcceleratorSeparator, start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view part = base::TrimWhitespaceASCII(text.substr(start, end - start), base::TRIM_ALL);
    start = end + 1;
    if (part.empty()) continue;

    KeyboardCode key_code = KeyCodeFromString(part, &shifted_char);
    // A shifted character implies shift: "!" alone gives VKEY_1 with EF_SHIFT_DOWN.
    if (shifted_char) modifiers |= EF_SHIFT_DOWN;
    if (int32_t modifier = ModifierOf(key_code); modifier != EF_NONE) {
      modifiers |= modifier;
    } else {
      key = key_code;
    }
  }

  if (key == VKEY_UNKNOWN) {
    LOG(WARNING) << text << " contains no valid key";
    return false;
  }
  *accelerator = Accelerator(key, modifiers);
  accelerator->set_shifted_char(shifted_char);
  return true;
}

}  // namespace ui
