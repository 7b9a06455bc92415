#include "engine/gin/wrapper_link.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/support/node_test_fixture.h"

namespace gin {
namespace {

// The smallest wrapper base: one internal field, filled on binding and cleared when the object goes first.
class Linked {
 public:
  explicit Linked(int* deletions) : deletions_(deletions) {}
  Linked(const Linked&) = delete;
  Linked& operator=(const Linked&) = delete;
  virtual ~Linked() {
    ++*deletions_;
    if (link_) link_->OnObjectDeleted(&ClearNativeField);
  }

  void Bind(PerIsolateData* data, v8::Local<v8::Object> wrapper) {
    wrapper->SetAlignedPointerInInternalField(0, this);
    link_ = new WrapperLink<Linked>(data, this, wrapper);
  }

 private:
  static void ClearNativeField(v8::Local<v8::Object> wrapper) { wrapper->SetAlignedPointerInInternalField(0, nullptr); }

  int* deletions_;
  WrapperLink<Linked>* link_ = nullptr;
};

// Owns the isolate's per-isolate data itself, so that a test can take it through both steps of teardown.
class WrapperLinkTest : public testing_support::NodeTest {
 protected:
  void SetUp() override {
    NodeTest::SetUp();
    if (HasFatalFailure()) return;
    data_ = std::make_unique<PerIsolateData>(isolate());
  }

  void TearDown() override {
    if (data_) data_->NotifyIsolateWillBeDisposed();
    data_.reset();
    NodeTest::TearDown();
  }

  v8::Local<v8::Object> NewWrapper() {
    v8::Local<v8::ObjectTemplate> wrapper_template = v8::ObjectTemplate::New(isolate());
    wrapper_template->SetInternalFieldCount(1);
    return wrapper_template->NewInstance(context()).ToLocalChecked();
  }

  std::unique_ptr<PerIsolateData> data_;
  int deletions = 0;
};

TEST_F(WrapperLinkTest, TeardownDeletesLinkedObjectsAndTheWrappersOfEarlierDeletedOnesLeadNowhere) {
  v8::Local<v8::Object> kept_wrapper = NewWrapper();
  (new Linked(&deletions))->Bind(data_.get(), kept_wrapper);
  v8::Local<v8::Object> orphan_wrapper = NewWrapper();
  auto* deleted_first = new Linked(&deletions);
  deleted_first->Bind(data_.get(), orphan_wrapper);

  delete deleted_first;
  EXPECT_EQ(deletions, 1);
  EXPECT_EQ(orphan_wrapper->GetAlignedPointerFromInternalField(0), nullptr);

  data_->NotifyIsolateWillBeDisposed();
  EXPECT_EQ(deletions, 2);
  EXPECT_EQ(kept_wrapper->GetAlignedPointerFromInternalField(0), nullptr);
  data_.reset();
  EXPECT_EQ(deletions, 2);
}

// A link made after the teardown began never hears "about to be disposed"; its object would outlive the link.
TEST_F(WrapperLinkTest, AnObjectBoundDuringTeardownStopsTheProcessAtDisposal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        data_->NotifyIsolateWillBeDisposed();
        (new Linked(&deletions))->Bind(data_.get(), NewWrapper());
        data_.reset();
      },
      "an object was wrapped while its isolate was being torn down");
}

}  // namespace
}  // namespace gin
