#pragma once

// Test builds only: what the clipboard's tests need to see and steer.

#include <map>
#include <string>

#include "engine/ui/clipboard/clipboard.h"

namespace ui {

class ClipboardTestControls {
 public:
  ClipboardTestControls() = delete;

  // Commits of this process since it started.
  static int CommitCount();
  // The buffer's formats and their bytes, as its file holds them.
  static std::map<std::string, std::string> ReadBack(ClipboardBuffer buffer);
  // Replaces the buffer's contents as another program would.
  static void Seed(ClipboardBuffer buffer, const std::map<std::string, std::string>& formats);
  // While held, image reads do not answer; releasing posts the held answers in order.
  static void HoldImageAnswers(bool hold);
};

}  // namespace ui
