/*
 * Turns an application command code into its name by position in a fixed table, without a search.
 * The order of the entries is the mapping, so an entry added or removed in the middle renames
 * every later command.
 */
#include "src/browser/window/win/app_command_names.h"

#include <array>

namespace browser {
namespace {

// Index i holds the name of command i + 1.
constexpr std::array<std::string_view, 53> kNames = {
    "browser-backward",
    "browser-forward",
    "browser-refresh",
    "browser-stop",
    "browser-search",
    "browser-favorites",
    "browser-home",
    "volume-mute",
    "volume-down",
    "volume-up",
    "media-nexttrack",
    "media-previoustrack",
    "media-stop",
    "media-play-pause",
    "launch-mail",
    "launch-media-select",
    "launch-app1",
    "launch-app2",
    "bass-down",
    "bass-boost",
    "bass-up",
    "treble-down",
    "treble-up",
    "microphone-volume-mute",
    "microphone-volume-down",
    "microphone-volume-up",
    "help",
    "find",
    "new",
    "open",
    "close",
    "save",
    "print",
    "undo",
    "redo",
    "copy",
    "cut",
    "paste",
    "reply-to-mail",
    "forward-mail",
    "send-mail",
    "spell-check",
    "dictate-or-command-control-toggle",
    "mic-on-off-toggle",
    "correction-list",
    "media-play",
    "media-pause",
    "media-record",
    "media-fast-forward",
    "media-rewind",
    "media-channel-up",
    "media-channel-down",
    "delete",
};

}  // namespace

std::string_view AppCommandName(int command) {
  if (command < 1 || command > static_cast<int>(kNames.size())) return "unknown";
  // Code 1 reads index 0 and code 53 index 52; 0, 54 and negative codes have been turned away
  // above. The view refers to a string literal, so it stays valid for the life of the program.
  return kNames[command - 1];
}

}  // namespace browser
