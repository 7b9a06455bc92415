#pragma once

// The renderer engine's spelling panel of a frame: the window in which a user walks through the misspellings of
// the frame's text. The engine asks the frame's panel client whether it shows and tells it what to show; a frame
// without a client has no panel.

#include <string>

namespace web {

class SpellCheckPanelClient {
 public:
  virtual ~SpellCheckPanelClient() = default;
  virtual bool IsShowingSpellingUI() = 0;
  virtual void ShowSpellingUI(bool show) = 0;
  virtual void UpdateSpellingUIWithMisspelledWord(const std::u16string& word) = 0;
};

}  // namespace web
