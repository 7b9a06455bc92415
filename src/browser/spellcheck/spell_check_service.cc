#include "src/browser/spellcheck/spell_check_service.h"

#include <hunspell/hunspell.hxx>
#include <utility>

#include "engine/base/files/file_util.h"
#include "engine/base/strings/utf_string_conversions.h"

namespace browser {
namespace {

// ASCII letters, and the letters above them: Latin-1's (but the multiplication and division signs) and every
// later unit. The locale plays no part: the process's may be "C", which knows no letter above ASCII.
bool IsWordCharacter(char16_t c) {
  if (c < 0x80) return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
  if (c <= 0xFF) return c >= 0xC0 && c != 0xD7 && c != 0xF7;
  return true;
}

}  // namespace

SpellCheckService::SpellCheckService(const base::FilePath& dictionary) {
  const std::string affix = dictionary.value() + ".aff";
  const std::string words = dictionary.value() + ".dic";
  // Hunspell answers every word as wrong for files it cannot read, so their absence is checked here.
  if (!base::PathExists(base::FilePath(affix)) || !base::PathExists(base::FilePath(words))) return;
  hunspell_ = std::make_unique<Hunspell>(affix.c_str(), words.c_str());
}

SpellCheckService::~SpellCheckService() = default;

bool SpellCheckService::IsCorrect(const std::string& word) const { return !hunspell_ || hunspell_->spell(word); }

std::vector<std::string> SpellCheckService::Suggestions(const std::string& word) const {
  if (!hunspell_) return {};
  return hunspell_->suggest(word);
}

void SpellCheckService::CheckSpelling(std::u16string text, Reply reply) {
  size_t index = 0;
  while (index < text.size()) {
    if (!IsWordCharacter(text[index])) {
      ++index;
      continue;
    }
    const size_t start = index;
    // An apostrophe between two letters belongs to the word ("don't").
    while (index < text.size() && (IsWordCharacter(text[index]) || (text[index] == u'\'' && index + 1 < text.size() &&
                                                                    IsWordCharacter(text[index + 1])))) {
      ++index;
    }
    const std::string word = base::UTF16ToUTF8(std::u16string_view(text).substr(start, index - start));
    if (IsCorrect(word)) continue;
    std::vector<std::u16string> suggestions;
    for (const std::string& suggestion : Suggestions(word)) suggestions.push_back(base::UTF8ToUTF16(suggestion));
    std::move(reply).Run(false, static_cast<int32_t>(start), static_cast<int32_t>(index - start),
                         std::move(suggestions));
    return;
  }
  std::move(reply).Run(true, 0, 0, {});
}

}  // namespace browser
