#pragma once

// The main process's end of every renderer frame's spelling pipe (page_ipc::SpellCheckHost): which dictionary
// answers a frame, and the pipes themselves. A pipe is bound with the language it asks in (the application's
// locale, "en-US"); the dictionary of a language is `<folder>/<language with an underscore>`, ".aff" and
// ".dic" ("/usr/share/hunspell/en_US", which Debian's hunspell-en-us installs), opened on its first use and
// kept. A language without a dictionary answers every text as correct.
//
//   browser::SpellCheckHosts hosts;                       // the dictionaries in /usr/share/hunspell
//   hosts.Bind("en-US", std::move(receiver));                 // the renderer's fresh pipe
//   hosts.UseDictionaryForTesting(base::FilePath("/tmp/words"));   // every language, from now on
//
// Main thread only.

#include <map>
#include <memory>
#include <string>

#include "engine/base/files/file_path.h"
#include "engine/ipc/pending_receiver.h"
#include "engine/ipc/receiver_set.h"
#include "src/browser/spellcheck/spell_check_service.h"
#include "src/common/page_ipc/spell_check_host.h"

namespace browser {

inline constexpr char kDictionaryFolder[] = "/usr/share/hunspell";

class SpellCheckHosts : public page_ipc::SpellCheckHost {
 public:
  explicit SpellCheckHosts(base::FilePath folder = base::FilePath(kDictionaryFolder));
  SpellCheckHosts(const SpellCheckHosts&) = delete;
  SpellCheckHosts& operator=(const SpellCheckHosts&) = delete;
  ~SpellCheckHosts() override;

  // `language` is a locale name ("en-US", "de").
  void Bind(const std::string& language, ipc::PendingReceiver<page_ipc::SpellCheckHost> receiver);
  // The dictionary file names of `language`, without their extensions: "en-US" gives "en_US".
  static std::string DictionaryName(const std::string& language);

  // Test builds: the dictionary at `path` (without extensions) answers every language from now on.
  void UseDictionaryForTesting(const base::FilePath& path);

  // page_ipc::SpellCheckHost, for the pipe whose call runs:
  void CheckSpelling(std::u16string text, Reply reply) override;

 private:
  SpellCheckService& ServiceFor(const std::string& language);

  const base::FilePath folder_;
  std::map<std::string, std::unique_ptr<SpellCheckService>> services_;
  std::unique_ptr<SpellCheckService> testing_service_;
  ipc::ReceiverSet<page_ipc::SpellCheckHost, std::string> receivers_;
};

}  // namespace browser
