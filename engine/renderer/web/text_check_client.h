#pragma once

// The renderer engine's asking for the spelling of a piece of text: a frame's text-check client gets the text
// and a completion, and tells the completion, once, the misspelled ranges or that checking was cancelled.
//
//   client->RequestTextCheck(u"the teh", std::make_unique<Completion>());
//   ...
//   completion->DidFinishCheckingText({{.location = 4, .length = 3}});

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace web {

struct TextCheckResult {
  // The kind of finding; 0 is a misspelling, the only kind reported so far.
  int32_t kind = 0;
  // In UTF-16 code units of the checked text.
  int32_t location = 0;
  int32_t length = 0;
  std::vector<std::u16string> replacements;
};

class TextCheckCompletion {
 public:
  virtual ~TextCheckCompletion() = default;
  virtual void DidFinishCheckingText(std::vector<TextCheckResult> results) = 0;
  virtual void DidCancelCheckingText() = 0;
};

class TextCheckClient {
 public:
  virtual ~TextCheckClient() = default;
  virtual void RequestTextCheck(const std::u16string& text, std::unique_ptr<TextCheckCompletion> completion) = 0;
};

}  // namespace web
