#pragma once

// A browsing context in memory only, for the tests and the test controls that make engine pages without a
// profile of the runtime. Test code only.

#include "engine/base/files/file_path.h"
#include "engine/content/browser/browser_context.h"

namespace content {

class TestBrowserContext : public BrowserContext {
 public:
  TestBrowserContext() = default;
  ~TestBrowserContext() override { DestroyKeyedServices(); }

  bool IsOffTheRecord() const override { return true; }
  base::FilePath GetPath() const override { return base::FilePath(); }
};

}  // namespace content
