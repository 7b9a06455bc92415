// The renderer's two small modules: web utilities (the path of a file object) and the crash reporter (the
// process's crash keys).

#include <gtest/gtest.h>

#include <string>

#include "engine/renderer/web/file_object.h"
#include "src/renderer/api/crash_reporter_module.h"
#include "src/renderer/api/web_utils_module.h"
#include "src/renderer/context_bridge/copy_value_across_worlds.h"
#include "tests/src/renderer/context_bridge/frame_worlds_test.h"

namespace api {
namespace {

using renderer::kIsolatedWorldId;
using renderer::kMainWorldId;

// Every test starts with both modules as globals of the isolated world, where the scripts run,
// beside a file object named picked.
class SmallModulesTest : public renderer::FrameWorldsTest {
 protected:
  void SetUp() override {
    FrameWorldsTest::SetUp();
    // A fatal failure in the base SetUp returns from that function only, so without this check the
    // code below would go on with worlds that may not have been made.
    if (HasFatalFailure()) return;
    v8::Local<v8::Context> context = World(kIsolatedWorldId);
    v8::Context::Scope scope(context);
    // Both pairs must deduce to one type for the braced list to compile, so a module added here
    // needs an initializer with the same signature.
    for (auto [name, initializer] : {std::pair{"webUtils", &InitializeWebUtilsModule},
                                     std::pair{"crashReporter", &InitializeRendererCrashReporterModule}}) {
      v8::Local<v8::Object> exports = v8::Object::New(isolate());
      initializer(exports, v8::Undefined(isolate()), context, nullptr);
      SetGlobalIn(context, name, exports);
    }
    SetGlobalIn(context, "picked", web::NewFileObject(context, "/home/user/notes.txt").ToLocalChecked());
  }

  std::string InIsolated(const std::string& source) { return EvalText(World(kIsolatedWorldId), source); }
};

TEST_F(SmallModulesTest, AFileObjectGivesItsPathAndAnythingElseTheTypeError) {
  EXPECT_EQ(InIsolated("Object.keys(webUtils).join()"), kFilePathOfFileExport);
  EXPECT_EQ(InIsolated("webUtils.filePathOfFile(picked)"), "/home/user/notes.txt");
  const std::string not_a_file = "threw TypeError: " + std::string(kNotAFileObjectMessage);
  // None of these is a file object, though the string equals the path of picked and the object has
  // a path property, so looking like a file is not enough.
  for (const char* value : {"undefined", "'/home/user/notes.txt'", "({path: '/etc/passwd'})", "document.body"}) {
    SCOPED_TRACE(value);
    EXPECT_EQ(InIsolated(std::string("webUtils.filePathOfFile(") + value + ")"), not_a_file);
  }
  // Leaving the argument out gives a different error from passing undefined, which is in the list
  // above.
  EXPECT_EQ(InIsolated("webUtils.filePathOfFile()"), "threw TypeError: Missing argument at index 0");
}

TEST_F(SmallModulesTest, AFileObjectCrossesWorldsAsAFileOfTheSameFile) {
  v8::Local<v8::Context> isolated = World(kIsolatedWorldId);
  v8::Local<v8::Context> main = World(kMainWorldId);
  context_bridge::ContextBridgeObjectCache cache;
  v8::Local<v8::Value> passed;
  ASSERT_TRUE(context_bridge::CopyValueAcrossWorlds(isolated, main, EvalIn(isolated, "picked"), isolated->Global(),
                                                    &cache, false, 0, context_bridge::ErrorTarget::kSource)
                  .ToLocal(&passed));
  v8::Local<v8::Context> creation;
  ASSERT_TRUE(passed.As<v8::Object>()->GetCreationContext().ToLocal(&creation));
  // A creation context equal to main shows that the result belongs to the receiving world and is
  // not the isolated world's own object handed over.
  EXPECT_EQ(creation, main);
  EXPECT_EQ(ToUtf8(web::FilePathOf(passed)), "/home/user/notes.txt");
}

TEST_F(SmallModulesTest, CrashKeysAreSetReplacedReadAndRemoved) {
  EXPECT_EQ(InIsolated("Object.keys(crashReporter).join()"), "addExtraParameter,removeExtraParameter,getParameters");
  // The script's result is its last expression. The second add replaces 'one' under the same key,
  // and removing a key that was never set neither throws nor leaves an entry.
  EXPECT_EQ(InIsolated("crashReporter.addExtraParameter('page-state', 'one');"
                       "crashReporter.addExtraParameter('page-state', 'two');"
                       "crashReporter.removeExtraParameter('never-set');"
                       "JSON.stringify(crashReporter.getParameters())"),
            "{\"page-state\":\"two\"}");
  // The key set by the previous script is still there for this one to remove, so the order of the
  // two matters.
  EXPECT_EQ(
      InIsolated("crashReporter.removeExtraParameter('page-state'); JSON.stringify(crashReporter.getParameters())"),
      "{}");
  // The number 5 is refused and not turned into the text "5"; argument indexes count from 0, so
  // the value is index 1.
  EXPECT_EQ(InIsolated("crashReporter.addExtraParameter('k', 5)"),
            "threw TypeError: Argument at index 1 could not be converted from number");
}

}  // namespace
}  // namespace api
