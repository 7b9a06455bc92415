/*
 * Covers the data that the library attaches to an isolate: finding it from the isolate, its caches
 * of templates, and the notices it sends to observers before disposal. The fixture creates the
 * data, and the tests reach it through isolate_data(). Two of them send the disposal notice
 * themselves, after which the fixture's teardown sends it once more, so a repeated notice has to
 * be harmless.
 */
#include "engine/gin/per_isolate_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/gin/gin_test.h"

namespace gin {
namespace {

using PerIsolateDataTest = GinTest;

// Used purely as keys: the tests pass their addresses and never look at their contents.
WrapperInfo first_key;
WrapperInfo second_key;

TEST_F(PerIsolateDataTest, IsReachableFromItsIsolateUntilTeardown) {
  EXPECT_EQ(PerIsolateData::From(isolate()), isolate_data());
  EXPECT_EQ(isolate_data()->isolate(), isolate());
  EXPECT_FALSE(isolate_data()->disposing());
  // From here on the lookup by isolate gives null, although the data object still exists and can
  // report that it is disposing.
  isolate_data()->NotifyIsolateWillBeDisposed();
  EXPECT_EQ(PerIsolateData::From(isolate()), nullptr);
  EXPECT_TRUE(isolate_data()->disposing());
}

TEST_F(PerIsolateDataTest, CachesTemplatesPerKey) {
  EXPECT_TRUE(isolate_data()->GetObjectTemplate(&first_key).IsEmpty());
  // Object and function templates are stored separately, so one key can hold one of each.
  EXPECT_TRUE(isolate_data()->GetFunctionTemplate(&first_key).IsEmpty());

  v8::Local<v8::ObjectTemplate> object_template = v8::ObjectTemplate::New(isolate());
  v8::Local<v8::FunctionTemplate> function_template = v8::FunctionTemplate::New(isolate());
  isolate_data()->SetObjectTemplate(&first_key, object_template);
  isolate_data()->SetFunctionTemplate(&first_key, function_template);
  EXPECT_EQ(isolate_data()->GetObjectTemplate(&first_key), object_template);
  EXPECT_EQ(isolate_data()->GetFunctionTemplate(&first_key), function_template);
  EXPECT_TRUE(isolate_data()->GetObjectTemplate(&second_key).IsEmpty());
  EXPECT_TRUE(isolate_data()->GetFunctionTemplate(&second_key).IsEmpty());

  v8::Local<v8::ObjectTemplate> replacement = v8::ObjectTemplate::New(isolate());
  // Setting a key again replaces the earlier template.
  isolate_data()->SetObjectTemplate(&first_key, replacement);
  EXPECT_EQ(isolate_data()->GetObjectTemplate(&first_key), replacement);
}

// Logs its notices; can unregister another observer, or itself, from inside its "about to be disposed".
class LoggingObserver : public PerIsolateData::DisposeObserver {
 public:
  LoggingObserver(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}

  // Has to be called before the notice is sent. Neither pointer is owned, and the victim may be
  // this observer itself.
  void RemoveOnNotice(PerIsolateData* data, LoggingObserver* victim) {
    data_ = data;
    victim_ = victim;
  }

  void OnIsolateWillBeDisposed() override {
    log_->push_back(name_ + " will");
    // This runs while the data is still going through its observers, so the list changes in the
    // middle of that walk.
    if (victim_) data_->RemoveDisposeObserver(victim_);
  }
  void OnIsolateDisposed() override { log_->push_back(name_ + " disposed"); }

 private:
  std::string name_;
  std::vector<std::string>* log_;
  PerIsolateData* data_ = nullptr;
  LoggingObserver* victim_ = nullptr;
};

TEST_F(PerIsolateDataTest, ObserversMayUnregisterDuringANotice) {
  std::vector<std::string> log;
  LoggingObserver a("a", &log), b("b", &log), c("c", &log), d("d", &log);
  for (LoggingObserver* observer : {&a, &b, &c, &d}) isolate_data()->AddDisposeObserver(observer);
  // Newest first: d removes c, which was next in line, and b removes itself.
  d.RemoveOnNotice(isolate_data(), &c);
  // After d has removed c, b is next. It logs, then removes itself, and the walk must still reach
  // a.
  b.RemoveOnNotice(isolate_data(), &b);
  isolate_data()->NotifyIsolateWillBeDisposed();
  // c never logs, because an observer removed before its turn gets no notice, while b had already
  // logged when it left.
  EXPECT_EQ(log, (std::vector<std::string>{"d will", "b will", "a will"}));

  // Unregistered or not, observers may go before the data does.
}

}  // namespace
}  // namespace gin
