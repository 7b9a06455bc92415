#pragma once

// Records attached to an object under a key, so that code holding only the object can find its record.
//
//   class PageRecord : public base::SupportsUserData::Data {
//    public:
//     static PageRecord* FromPage(Page* page) { return static_cast<PageRecord*>(page->GetUserData(&kKey)); }
//     static constexpr int kKey = 0;   // the key is this static's address, unique to the class
//   };
//   page->SetUserData(&PageRecord::kKey, std::make_unique<PageRecord>());
//
// The object owns its records and destroys them when it is destroyed.

#include <map>
#include <memory>

namespace base {

class SupportsUserData {
 public:
  class Data {
   public:
    virtual ~Data() = default;
  };

  SupportsUserData();
  SupportsUserData(const SupportsUserData&) = delete;
  SupportsUserData& operator=(const SupportsUserData&) = delete;
  virtual ~SupportsUserData();

  // Null when nothing is stored under `key`.
  Data* GetUserData(const void* key) const;

  // Stores `data` under `key`, replacing (and destroying) what was there; null `data` removes the entry. The
  // replaced record is destroyed after the new one is in place.
  void SetUserData(const void* key, std::unique_ptr<Data> data);

  // Destroys the record under `key`, if any. It is out of the table before its destructor runs.
  void RemoveUserData(const void* key);

  // Destroys every record. Records that destructors add meanwhile stay.
  void ClearAllUserData();

 private:
  std::map<const void*, std::unique_ptr<Data>> user_data_;
};

}  // namespace base
