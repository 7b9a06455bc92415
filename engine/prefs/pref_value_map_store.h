#pragma once

// A preference store held in memory only, e.g. the preferences that command-line switches imply.
//
//   auto store = base::MakeRefCounted<prefs::ValueMapPrefStore>();
//   store->SetValue("proxy", base::Value(prefs::ProxyConfigDictionary::CreateDirect()));

#include <string_view>

#include "engine/base/task/sequence_checker.h"
#include "engine/base/values/values.h"
#include "engine/prefs/pref_store.h"

namespace prefs {

class ValueMapPrefStore : public WriteablePrefStore {
 public:
  ValueMapPrefStore();

  const base::Value* GetValue(std::string_view path) const override;
  base::Value::Dict GetValues() const override;
  void SetValue(std::string_view path, base::Value value) override;
  void RemoveValue(std::string_view path) override;

 protected:
  ~ValueMapPrefStore() override;

 private:
  base::Value::Dict values_;
  base::SequenceChecker sequence_checker_;
};

}  // namespace prefs
