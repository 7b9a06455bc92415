#pragma once

// A frame's text-check client over a page script's spell-check provider: an object whose `spellCheck`
// function is called with the distinct words of a text (sorted by UTF-16 code units) and a reply function,
// which it calls with the misspelled ones:
//
//   provider.spellCheck(['teh', 'the'], (misspelled) => ...)   // reply(['teh'])
//
// A text is split into words (contractions kept inside a word, ICU's word boundaries for the language); a word
// with apostrophes or hyphens inside is also split into its parts, and such a compound word is marked only when
// the provider reports it and at least one of its parts. A text with no character outside the Common script
// (digits, punctuation, spaces) is cancelled at once. One request is pending at a time: a newer one cancels it;
// the provider is asked from a posted task, never inside the engine's request, and a reply for a request that
// is no longer pending marks nothing. Destroying the checker cancels a pending request.
//
// Renderer main thread only.

#include <unicode/brkiter.h>
#include <v8.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/memory/weak_ptr.h"
#include "engine/renderer/web/spell_check_panel_client.h"
#include "engine/renderer/web/text_check_client.h"

namespace text_check {

inline constexpr char kProviderFunctionName[] = "spellCheck";
inline constexpr char kWordIteratorFailedLog[] = "The spell checker's words iterator failed: ";
inline constexpr char kPartIteratorFailedLog[] = "The spell checker's part iterator failed: ";

// A script provider shows no spelling panel: the checker is a frame's panel client that has none.
class ScriptTextChecker : public web::SpellCheckPanelClient, public web::TextCheckClient {
 public:
  ScriptTextChecker(const std::string& language, v8::Isolate* isolate, v8::Local<v8::Object> provider);
  ScriptTextChecker(const ScriptTextChecker&) = delete;
  ScriptTextChecker& operator=(const ScriptTextChecker&) = delete;
  ~ScriptTextChecker() override;

  // Whether `context` is the one the checker was made in, whose provider it calls.
  bool MadeIn(v8::Local<v8::Context> context) const { return context_ == context; }

  // web::SpellCheckPanelClient:
  bool IsShowingSpellingUI() override { return false; }
  void ShowSpellingUI(bool /*show*/) override {}
  void UpdateSpellingUIWithMisspelledWord(const std::u16string& /*word*/) override {}

  // web::TextCheckClient:
  void RequestTextCheck(const std::u16string& text, std::unique_ptr<web::TextCheckCompletion> completion) override;

 private:
  struct Entry {
    int32_t location = 0;
    int32_t length = 0;
    std::u16string word;
    // Two or more when the word is compound, else none.
    std::vector<std::u16string> parts;
  };
  struct Request {
    uint64_t sequence = 0;
    std::u16string text;
    std::vector<Entry> entries;
    std::unique_ptr<web::TextCheckCompletion> completion;
  };

  void CancelPending();
  bool EnsureIterators();
  void CheckPendingText(uint64_t sequence);
  void OnProviderReply(uint64_t sequence, std::vector<std::u16string> misspelled);

  const std::string language_;
  v8::Isolate* const isolate_;
  v8::Global<v8::Context> context_;
  v8::Global<v8::Object> provider_;
  v8::Global<v8::Function> provider_function_;
  std::unique_ptr<icu::BreakIterator> words_;
  std::unique_ptr<icu::BreakIterator> parts_;
  std::optional<Request> pending_;
  uint64_t next_sequence_ = 1;
  base::WeakPtrFactory<ScriptTextChecker> weak_factory_{this};
};

}  // namespace text_check
