#pragma once

// What a child launch needs on the main process's side, for launch tests: the UI thread, a content client
// with the test's browser client, and a child-process executable that is a shell script: it writes its
// arguments, one per line, to a file and then runs the test's body.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "engine/base/files/base_paths.h"
#include "engine/base/files/file_path.h"
#include "engine/base/files/file_util.h"
#include "engine/base/files/path_service.h"
#include "engine/base/files/scoped_temp_dir.h"
#include "engine/base/functional/callback.h"
#include "engine/base/strings/string_split.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/content/browser/browser_thread.h"
#include "engine/content/browser/content_browser_client.h"
#include "engine/content/common/content_client.h"

namespace testing_support {

using content::BrowserThread;
using content::ContentClient;
using content::SetContentClient;

// Writes the script into `dir` and makes it the child-process executable; the arguments go to `argv_file`.
// Returns the script's path.
inline base::FilePath UseChildScript(const base::FilePath& dir, const base::FilePath& argv_file,
                                     const std::string& body) {
  const base::FilePath script = dir.Append("child.sh");
  EXPECT_TRUE(
      base::WriteFile(script, "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" + argv_file.value() + "'\n" + body + "\n"));
  EXPECT_EQ(chmod(script.value().c_str(), 0700), 0);
  EXPECT_TRUE(base::PathService::Override(base::FILE_CHILD_PROCESS_EXE, script));
  return script;
}

// `BrowserClient` is the test's ContentBrowserClient.
template <typename BrowserClient>
class ChildLaunchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BrowserThread::SetTaskRunnerForThread(BrowserThread::UI, executor_.task_runner());
    content_client_.set_browser_client(&browser_client_);
    previous_client_ = SetContentClient(&content_client_);
    ASSERT_TRUE(temp_dir_.CreateUniqueTempDir());
    argv_file_ = temp_dir_.GetPath().Append("argv.txt");
  }
  void TearDown() override {
    base::PathService::RemoveOverrideForTesting(base::FILE_CHILD_PROCESS_EXE);
    SetContentClient(previous_client_);
    BrowserThread::SetTaskRunnerForThread(BrowserThread::UI, nullptr);
  }

  // Makes the child executable a script whose body follows one that records its arguments.
  void UseChildScript(const std::string& body) {
    script_ = testing_support::UseChildScript(temp_dir_.GetPath(), argv_file_, body);
  }

  // Runs the UI thread until the closure it puts into `quit` is run, then empties `quit`.
  void RunUntilQuit(base::RepeatingClosure& quit) {
    base::RunLoop run_loop;
    quit = run_loop.QuitClosure();
    run_loop.Run();
    quit.Reset();
  }

  // What the last child wrote down.
  std::vector<std::string> ChildArguments() {
    std::string contents;
    EXPECT_TRUE(base::ReadFileToString(argv_file_, &contents));
    return base::SplitString(contents, "\n", base::TRIM_WHITESPACE, base::SPLIT_WANT_NONEMPTY);
  }

  base::SingleThreadTaskExecutor executor_;
  BrowserClient browser_client_;
  ContentClient content_client_;
  ContentClient* previous_client_ = nullptr;
  base::ScopedTempDir temp_dir_;
  base::FilePath argv_file_;
  base::FilePath script_;
};

}  // namespace testing_support
