/*
 * Checks a print backend's answers against simulated printers held in one object for the whole
 * process. The fixture therefore resets them before and after each test, and OnWorker creates and
 * uses the backend on a thread of its own.
 */
#include "engine/printing/print_backend.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/base/logging.h"
#include "engine/printing/simulated_printers.h"

namespace printing {
namespace {

class PrintBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SimulatedPrinters::Get()->Reset();
    SimulatedPrinters::Get()->Add({"office", "Office", "Second floor", 3, false, {{"duplex", "long-edge"}}});
    SimulatedPrinters::Get()->Add({"home", "Home", "", 0, true, {}});
  }
  void TearDown() override { SimulatedPrinters::Get()->Reset(); }

  // The backend is for threads that may block.
  template <typename Use>
  void OnWorker(Use use) {
    // Joining before the return keeps the captured reference valid and ends the checks before
    // TearDown resets the printers.
    std::thread([&] { use(PrintBackend::CreateInstance("de-AT")); }).join();
  }
};

TEST_F(PrintBackendTest, ListsThePrintersOrThoseBeforeAFailure) {
  OnWorker([](scoped_refptr<PrintBackend> backend) {
    EXPECT_EQ(backend->locale(), "de-AT");
    PrinterList printers;
    ASSERT_EQ(backend->EnumeratePrinters(printers), ResultCode::kSuccess);
    EXPECT_EQ(printers, SimulatedPrinters::Get()->Snapshot());

    // With a limit of 1 the listing yields "office" and then fails, and the caller keeps what was
    // already found.
    SimulatedPrinters::Get()->FailEnumerationAfter(1);
    PrinterList partial;
    EXPECT_EQ(backend->EnumeratePrinters(partial), ResultCode::kFailed);
    ASSERT_EQ(partial.size(), 1u);
    EXPECT_EQ(partial[0].printer_name, "office");

    SimulatedPrinters::Get()->Reset();
    PrinterList none;
    EXPECT_EQ(backend->EnumeratePrinters(none), ResultCode::kSuccess);
    EXPECT_TRUE(none.empty());
  });
}

TEST_F(PrintBackendTest, FindsTheDefaultAndNamedPrinters) {
  OnWorker([](scoped_refptr<PrintBackend> backend) {
    EXPECT_EQ(backend->GetDefaultPrinterName(), "home");
    PrinterBasicInfo info;
    ASSERT_EQ(backend->GetPrinterBasicInfo("office", &info), ResultCode::kSuccess);
    EXPECT_EQ(info.printer_description, "Second floor");
    // Lookup compares the exact printer_name, "office"; "Office" is a different field of the same
    // printer and doesn't match.
    EXPECT_EQ(backend->GetPrinterBasicInfo("Office", &info), ResultCode::kFailed);
    EXPECT_EQ(info.printer_name, "office") << "a failed lookup changed the record";
  });
}

TEST(PrintBackendDeathTest, TheMainThreadMayNotAskThePrintSystem) {
  // The check exists only in builds with debug checks; elsewhere the call wouldn't die.
  if (!logging::kDCheckIsOn) GTEST_SKIP() << "checks are compiled out of this build";
  EXPECT_DEATH(PrintBackend::CreateInstance("en-US"), "use it on the thread pool");
}

}  // namespace
}  // namespace printing
