#pragma once

// A preference store held in memory only, e.g. the preferences that command-line switches imply.
//
//   auto store = base::MakeRefCounted<base::ValueMapPrefStore>();
//   store->SetValue("proxy", base::Value(base::ProxyConfigDictionary::CreateDirect()));

#include <string_view>

#include "engine/base/pref_store.h"
#include "engine/base/sequence_checker.h"
#include "engine/base/values.h"

namespace base {

class ValueMapPrefStore : public WriteablePrefStore {
 public:
  ValueMapPrefStore();

  const Value* GetValue(std::string_view path) const override;
  Value::Dict GetValues() const override;
  void SetValue(std::string_view path, Value value) override;
  void RemoveValue(std::string_view path) override;

 protected:
  ~ValueMapPrefStore() override;

 private:
  Value::Dict values_;
  SequenceChecker sequence_checker_;
};

}  // namespace base
