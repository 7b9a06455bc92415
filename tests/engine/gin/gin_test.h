#pragma once

// NodeTest with the library's per-isolate data attached to the test's isolate, torn down the way an owner of
// an isolate tears it down.

#include <v8.h>

#include <memory>
#include <string_view>

#include "engine/gin/converter.h"
#include "engine/gin/per_isolate_data.h"
#include "tests/support/node_test_fixture.h"

namespace gin {

class GinTest : public testing_support::NodeTest {
 protected:
  void SetUp() override {
    NodeTest::SetUp();
    if (HasFatalFailure()) return;
    isolate_data_ = std::make_unique<PerIsolateData>(isolate());
  }

  void TearDown() override {
    if (isolate_data_) isolate_data_->NotifyIsolateWillBeDisposed();
    NodeTest::TearDown();
    isolate_data_.reset();
  }

  PerIsolateData* isolate_data() const { return isolate_data_.get(); }

  // Makes `value` reachable from scripts as a global.
  void SetGlobal(std::string_view name, v8::Local<v8::Value> value) {
    ASSERT_TRUE(context()->Global()->Set(context(), StringToV8(isolate(), name), value).FromMaybe(false));
  }

 private:
  std::unique_ptr<PerIsolateData> isolate_data_;
};

}  // namespace gin
