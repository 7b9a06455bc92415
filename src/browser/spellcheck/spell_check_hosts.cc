/*
 * Routes each spelling request to a dictionary by language: Bind stores the language beside the
 * pipe, CheckSpelling reads it back for the pipe whose call is running, and ServiceFor picks the
 * service or makes it on first use.
 */
#include "src/browser/spellcheck/spell_check_hosts.h"

#include <algorithm>
#include <utility>

namespace browser {

SpellCheckHosts::SpellCheckHosts(base::FilePath folder) : folder_(std::move(folder)) {}

SpellCheckHosts::~SpellCheckHosts() = default;

void SpellCheckHosts::Bind(const std::string& language, ipc::PendingReceiver<page_ipc::SpellCheckHost> receiver) {
  receivers_.Add(this, std::move(receiver), language);
}

// static
std::string SpellCheckHosts::DictionaryName(const std::string& language) {
  std::string name = language;
  std::replace(name.begin(), name.end(), '-', '_');
  // A name that could leave the folder names no dictionary.
  if (name.find('/') != std::string::npos || name.find("..") != std::string::npos) return std::string();
  return name;
}

void SpellCheckHosts::UseDictionaryForTesting(const base::FilePath& path) {
  testing_service_ = std::make_unique<SpellCheckService>(path);
}

void SpellCheckHosts::CheckSpelling(std::u16string text, Reply reply) {
  ServiceFor(receivers_.current_context()).CheckSpelling(std::move(text), std::move(reply));
}

SpellCheckService& SpellCheckHosts::ServiceFor(const std::string& language) {
  // Tested on each call, so pipes bound before UseDictionaryForTesting switch over as well.
  if (testing_service_) return *testing_service_;
  std::unique_ptr<SpellCheckService>& service = services_[language];
  // A service is kept even when it found no dictionary files, so files installed later are not
  // picked up for a language already asked for.
  if (!service) {
    const std::string name = DictionaryName(language);
    service = std::make_unique<SpellCheckService>(name.empty() ? base::FilePath() : folder_.Append(name));
  }
  return *service;
}

}  // namespace browser
