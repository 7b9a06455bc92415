/*
 * Checks how an owner stores, replaces and destroys the data attached to it under pointer keys.
 * Each Record, while dying, asks the owner what its key holds and writes the answer to a log that
 * belongs to the fixture. The log therefore shows the order of table update and destruction, not
 * just that a record died. Owner and log must both outlive the lookup made in the destructor.
 */
#include "engine/base/memory/supports_user_data.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace base {
namespace {

class Owner : public SupportsUserData {};

// Logs its destruction and what its owner holds under its key at that moment.
class Record : public SupportsUserData::Data {
 public:
  Record(std::string name, Owner* owner, const void* key, std::vector<std::string>* log)
      : name_(std::move(name)), owner_(owner), key_(key), log_(log) {}
  // Calls back into the owner in the middle of a removal or teardown, so the owner's table has to
  // be usable at that moment. The cast holds because these tests store nothing but Records.
  ~Record() override {
    auto* current = static_cast<Record*>(owner_->GetUserData(key_));
    log_->push_back(name_ + " dies; key holds " + (current ? current->name_ : "nothing"));
    if (on_destroy_) on_destroy_();
  }
  void set_on_destroy(std::function<void()> action) { on_destroy_ = std::move(action); }

 private:
  std::string name_;
  Owner* owner_;
  const void* key_;
  std::vector<std::string>* log_;
  std::function<void()> on_destroy_;
};

// Keys are the addresses of per-class statics.
constexpr int kFirstKey = 0;
// Equal in value to kFirstKey but a separate object, and the address is what makes the key.
constexpr int kSecondKey = 0;

class SupportsUserDataTest : public ::testing::Test {
 protected:
  std::unique_ptr<Record> Make(const std::string& name, const void* key) {
    return std::make_unique<Record>(name, owner_.get(), key, &log_);
  }

  // Declared before owner_ and so destroyed after it: records that die with the owner can still
  // write here.
  std::vector<std::string> log_;
  std::unique_ptr<Owner> owner_ = std::make_unique<Owner>();
};

TEST_F(SupportsUserDataTest, StoresRecordsUnderDistinctKeys) {
  auto first = Make("first", &kFirstKey);
  Record* first_ptr = first.get();
  owner_->SetUserData(&kFirstKey, std::move(first));
  EXPECT_EQ(owner_->GetUserData(&kFirstKey), first_ptr);
  EXPECT_EQ(owner_->GetUserData(&kSecondKey), nullptr);

  owner_->SetUserData(&kSecondKey, Make("second", &kSecondKey));
  owner_->RemoveUserData(&kFirstKey);
  owner_->RemoveUserData(&kFirstKey);  // absent: nothing happens
  EXPECT_EQ(owner_->GetUserData(&kFirstKey), nullptr);
  EXPECT_NE(owner_->GetUserData(&kSecondKey), nullptr);
  EXPECT_EQ(log_, (std::vector<std::string>{"first dies; key holds nothing"}));

  owner_.reset();
  EXPECT_EQ(log_.back(), "second dies; key holds nothing");
}

TEST_F(SupportsUserDataTest, ReplacedRecordDiesAfterTheNewOneIsInPlace) {
  owner_->SetUserData(&kFirstKey, Make("old", &kFirstKey));
  owner_->SetUserData(&kFirstKey, Make("new", &kFirstKey));
  // Had the old record died before the swap, the log would say that the key holds "old" or
  // nothing.
  EXPECT_EQ(log_, (std::vector<std::string>{"old dies; key holds new"}));

  owner_->SetUserData(&kFirstKey, nullptr);  // null removes
  EXPECT_EQ(log_.back(), "new dies; key holds nothing");
}

TEST_F(SupportsUserDataTest, DestructorsMayTouchOtherRecordsWhileTheOwnerDies) {
  auto first = Make("first", &kFirstKey);
  // Whichever record is destroyed first, "second" must die exactly once, which gives two log lines
  // below.
  first->set_on_destroy([this] { owner_->RemoveUserData(&kSecondKey); });
  owner_->SetUserData(&kFirstKey, std::move(first));
  owner_->SetUserData(&kSecondKey, Make("second", &kSecondKey));

  owner_->ClearAllUserData();
  EXPECT_EQ(log_.size(), 2u);
  EXPECT_EQ(owner_->GetUserData(&kFirstKey), nullptr);
  EXPECT_EQ(owner_->GetUserData(&kSecondKey), nullptr);

  // A destructor that removes a record while the table is being torn down by the owner's destructor.
  Owner* dying = owner_.get();
  auto again = Make("again", &kFirstKey);
  // Uses the raw pointer because unique_ptr::reset() nulls owner_ before it deletes the object, so
  // owner_ could not be dereferenced here.
  again->set_on_destroy([dying] { dying->RemoveUserData(&kSecondKey); });
  owner_->SetUserData(&kFirstKey, std::move(again));
  owner_->SetUserData(&kSecondKey, Make("other", &kSecondKey));
  owner_.reset();
  // Two lines from ClearAllUserData() and two from the owner's destructor.
  EXPECT_EQ(log_.size(), 4u);
}

}  // namespace
}  // namespace base
