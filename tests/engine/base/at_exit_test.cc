/*
 * Checks when and in what order exit callbacks run, by letting small functions append words to a
 * log. The callbacks are plain function pointers, so they reach the log through g_log, which the
 * fixture points at its own vector for the length of a test. A ShadowingAtExitManager gives a test
 * its own manager, which runs what is left when its scope closes.
 */
#include "engine/base/at_exit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/functional/bind.h"

namespace base {
namespace {

std::vector<std::string>* g_log = nullptr;

void LogFirst(void*) { g_log->push_back("first"); }
void LogSecond(void*) { g_log->push_back("second"); }
void LogParam(void* param) { g_log->push_back(*static_cast<std::string*>(param)); }
std::string g_added_text = "added during the run";
// Registers from inside a running callback. The text is a global because its address is read after
// this function has returned.
void RegistersAnother(void*) {
  g_log->push_back("registering");
  AtExitManager::RegisterCallback(&LogParam, &g_added_text);
}

class AtExitTest : public ::testing::Test {
 protected:
  void SetUp() override { g_log = &log_; }
  void TearDown() override { g_log = nullptr; }

  std::vector<std::string> log_;
};

TEST_F(AtExitTest, RunsNewestFirstIncludingWorkAddedDuringTheRun) {
  std::string param = "param";
  {
    ShadowingAtExitManager manager;
    AtExitManager::RegisterCallback(&LogFirst, nullptr);
    AtExitManager::RegisterCallback(&LogParam, &param);
    AtExitManager::RegisterTask(BindOnce([] { g_log->push_back("task"); }));
    AtExitManager::RegisterCallback(&RegistersAnother, nullptr);
    AtExitManager::RegisterCallback(&LogSecond, nullptr);
    EXPECT_TRUE(log_.empty());
  }
  // The newest goes first. "registering" adds a callback while "task", "param" and "first" still
  // wait, so the addition runs ahead of those three.
  EXPECT_EQ(log_,
            (std::vector<std::string>{"second", "registering", "added during the run", "task", "param", "first"}));
}

TEST_F(AtExitTest, ProcessCallbacksNowRunsAndKeepsTheManagerUsable) {
  ShadowingAtExitManager manager;
  AtExitManager::RegisterCallback(&LogFirst, nullptr);
  AtExitManager::ProcessCallbacksNow();
  EXPECT_EQ(log_, (std::vector<std::string>{"first"}));
  AtExitManager::ProcessCallbacksNow();  // each runs once
  EXPECT_EQ(log_.size(), 1u);
  AtExitManager::RegisterCallback(&LogSecond, nullptr);
  AtExitManager::ProcessCallbacksNow();
  EXPECT_EQ(log_, (std::vector<std::string>{"first", "second"}));
}

TEST_F(AtExitTest, ShadowManagerHidesTheOuterOne) {
  ShadowingAtExitManager outer;
  AtExitManager::RegisterCallback(&LogFirst, nullptr);
  {
    ShadowingAtExitManager inner;
    AtExitManager::RegisterCallback(&LogSecond, nullptr);
  }
  // Closing the inner scope ran the inner manager's callback alone. The outer manager is current
  // again, so the next call runs "first".
  EXPECT_EQ(log_, (std::vector<std::string>{"second"}));
  AtExitManager::ProcessCallbacksNow();
  EXPECT_EQ(log_, (std::vector<std::string>{"second", "first"}));
}

// No fixture, so g_log is null here; LogFirst is not reached, because registering it already dies.
TEST(AtExitDeathTest, MisuseIsACheck) {
  EXPECT_DEATH(AtExitManager::RegisterCallback(&LogFirst, nullptr), "without an AtExitManager");
  EXPECT_DEATH(
      {
        AtExitManager first;
        AtExitManager second;
      },
      "one AtExitManager");
}

}  // namespace
}  // namespace base
