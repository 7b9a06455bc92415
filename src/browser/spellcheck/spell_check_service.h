#pragma once

// The main process's spell checking for renderers (page_ipc::SpellCheckHost) over a Hunspell dictionary: the
// renderers ask through the pipe; only this process opens the dictionary.
//
//   browser::SpellCheckService service(base::FilePath("/usr/share/hunspell/en_US"));   // .aff and .dic
//   service.IsCorrect("teh");        // false
//   service.Suggestions("teh");      // {"the", ...}
//
// A text is checked word by word (runs of letters, with apostrophes inside a word); the answer names the first
// misspelled word in UTF-16 units and its suggestions. Without a readable dictionary every text is correct.
// Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "engine/base/files/file_path.h"
#include "src/common/page_ipc/spell_check_host.h"

class Hunspell;

namespace browser {

class SpellCheckService : public page_ipc::SpellCheckHost {
 public:
  // `dictionary` is the path of the two files without their extensions.
  explicit SpellCheckService(const base::FilePath& dictionary);
  SpellCheckService(const SpellCheckService&) = delete;
  SpellCheckService& operator=(const SpellCheckService&) = delete;
  ~SpellCheckService() override;

  bool has_dictionary() const { return hunspell_ != nullptr; }
  // One word, UTF-8.
  bool IsCorrect(const std::string& word) const;
  std::vector<std::string> Suggestions(const std::string& word) const;

  // page_ipc::SpellCheckHost:
  void CheckSpelling(std::u16string text, Reply reply) override;

 private:
  std::unique_ptr<Hunspell> hunspell_;
};

}  // namespace browser
