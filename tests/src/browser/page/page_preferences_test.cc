// A page's web preferences: what its options give, the renderer command line, the renderer dictionary and the
// engine settings the page writes over.

#include "src/browser/page/page_preferences.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/values/json_writer.h"
#include "engine/content/common/renderer_preferences.h"
#include "engine/content/common/web_preferences.h"
#include "tests/support/binding_test_fixture.h"

namespace browser {
namespace {

// Evaluates options objects from script source, builds PagePreferences from them and compares what
// comes out: the getters, the dictionary for the renderer, the renderer's command line and the
// engine's own settings structs. Make does the building without an engine page, and
// RendererArguments adds the command line step on top of it. Several tests run a table of option
// texts with expected values; others call Merge a second time or keep several objects alive, to
// look at state that lasts beyond one reading. ToJson turns a whole dictionary into one text, so
// that it can be compared at once.
std::string ToJson(const base::Value::Dict& dictionary) {
  std::string json;
  EXPECT_TRUE(base::JSONWriter::Write(base::Value(dictionary.Clone()), &json));
  return json;
}

class PagePreferencesTest : public testing_support::BindingTest {
 protected:
  // Preferences of no engine page, from the options object `source` evaluates to.
  std::unique_ptr<PagePreferences> Make(const char* source) {
    // ToLocalChecked ends the process when the script throws or does not parse, so a faulty source
    // cannot pass for empty options. The sources wrap their object in parentheses because a
    // statement that begins with a brace is a block, not an object.
    v8::Local<v8::Value> value = Run(source).ToLocalChecked();
    EXPECT_TRUE(value->IsObject()) << source;
    return std::make_unique<PagePreferences>(nullptr, binding::Dictionary(isolate(), value.As<v8::Object>()));
  }

  // The switches and arguments a renderer gets from `source`, after the program.
  std::vector<std::string> RendererArguments(const char* source, bool for_child_frame,
                                             const std::vector<std::string>& existing = {}) {
    std::unique_ptr<PagePreferences> preferences = Make(source);
    // The first entry is the program's name, as in any argv; the arguments under test come after
    // it.
    std::vector<std::string> argv{"kestrane"};
    argv.insert(argv.end(), existing.begin(), existing.end());
    base::CommandLine command_line(argv);
    preferences->AppendCommandLineSwitches(&command_line, for_child_frame);
    std::vector<std::string> arguments = command_line.argv();
    // Drops the program and whatever the caller passed in: with one existing switch, two entries
    // go. This counts on new switches landing behind the existing ones.
    arguments.erase(arguments.begin(), arguments.begin() + 1 + existing.size());
    return arguments;
  }
};

TEST_F(PagePreferencesTest, EmptyOptionsGiveTheDefaults) {
  std::unique_ptr<PagePreferences> preferences = Make("({})");
  EXPECT_TRUE(preferences->context_isolation());
  EXPECT_TRUE(preferences->web_security());
  EXPECT_TRUE(preferences->frame_companion());
  EXPECT_FALSE(preferences->insecure_content());
  // Unset is a state of its own beside true and false. IsSandboxed settles it, here to true; with
  // nodeIntegration on and sandbox unset, the command line test below expects the unsandboxed
  // switches instead.
  EXPECT_FALSE(preferences->sandbox().has_value());
  EXPECT_TRUE(preferences->IsSandboxed());
  EXPECT_FALSE(preferences->background_color().has_value());
  EXPECT_FALSE(preferences->preload_path().has_value());
  // Compared as one text, so that an added, lost or renamed key fails here. The keys stand in
  // alphabetical order, and sandbox already has its settled value, although the option itself is
  // unset.
  EXPECT_EQ(ToJson(preferences->last_renderer_dictionary()),
            R"({"allowRunningInsecureContent":false,"contextIsolation":true,"disableDialogs":false,)"
            R"("disablePopups":false,"enableWebFeatures":"","experimentalFeatures":false,"javascript":true,)"
            R"("nodeIntegration":false,"nodeIntegrationInSubFrames":false,"safeDialogs":false,)"
            R"("safeDialogsMessage":"","sandbox":true,"webSecurity":true,"webviewTag":false})");

  content::WebPreferences prefs;
  content::RendererPreferences renderer_prefs;
  // Set to the opposite of what is expected, so that the checks below prove a write and not a
  // default of the struct.
  prefs.javascript_enabled = prefs.images_enabled = prefs.webgl1_enabled = prefs.webgl2_enabled = false;
  prefs.text_areas_are_resizable = prefs.web_security_enabled = false;
  preferences->OverrideWebkitPrefs(&prefs, &renderer_prefs);
  EXPECT_TRUE(prefs.javascript_enabled && prefs.images_enabled && prefs.text_areas_are_resizable);
  EXPECT_TRUE(prefs.webgl1_enabled && prefs.webgl2_enabled && prefs.web_security_enabled);
  EXPECT_FALSE(prefs.allow_running_insecure_content);
  EXPECT_FALSE(renderer_prefs.can_accept_load_drops);
  EXPECT_TRUE(prefs.context_isolation);
  EXPECT_TRUE(prefs.frame_companion);
  EXPECT_FALSE(prefs.is_webview || prefs.offscreen || prefs.script_runtime_in_page || prefs.script_runtime_in_workers ||
               prefs.script_runtime_in_sub_frames || prefs.plugins || prefs.embedded_view_element ||
               prefs.embedder_window_hidden || prefs.embedder_reserved);
  // Nothing given: the engine's own font settings stay.
  EXPECT_EQ(prefs.default_font_size, 16);
  EXPECT_EQ(prefs.default_encoding, "ISO-8859-1");
  EXPECT_TRUE(prefs.standard_font_family_map.empty());
}

TEST_F(PagePreferencesTest, TheSandboxDecisionWritesTheRendererCommandLine) {
  const std::vector<std::string> sandboxed{"--enable-sandbox"};
  const std::vector<std::string> unsandboxed{"--no-sandbox", "--no-zygote"};
  const std::vector<std::string> workers{"--no-sandbox", "--no-zygote", "--node-integration-in-worker"};
  // A boolean sandbox option decides by itself, whatever the integration options say; 'no' is not
  // a boolean and counts as not given. Without it, nodeIntegration or nodeIntegrationInWorker
  // takes the renderer out of the sandbox. For a child frame nodeIntegration counts only together
  // with nodeIntegrationInSubFrames, hence the two different results for the same options.
  struct Case {
    const char* options;
    bool for_child_frame;
    std::vector<std::string> expected;
  } cases[] = {
      {"({})", false, sandboxed},
      {"({})", true, sandboxed},
      {"({ nodeIntegration: true })", false, unsandboxed},
      {"({ nodeIntegration: true })", true, sandboxed},
      {"({ nodeIntegration: true, nodeIntegrationInSubFrames: true })", true, unsandboxed},
      {"({ nodeIntegration: true, sandbox: true })", false, sandboxed},
      {"({ sandbox: false })", false, unsandboxed},
      {"({ sandbox: 'no' })", false, sandboxed},
      {"({ nodeIntegrationInWorker: true })", false, workers},
      {"({ nodeIntegrationInWorker: true, sandbox: true })",
       false,
       {"--enable-sandbox", "--node-integration-in-worker"}},
      {"({ experimentalFeatures: true })", false, {"--enable-experimental-web-platform-features", "--enable-sandbox"}},
      {"({ enableWebFeatures: 'A,B', disableWebFeatures: 'C' })",
       false,
       {"--enable-sandbox", "--enable-web-features=A,B", "--disable-web-features=C"}},
      // Empty entries are skipped; an argument that looks like a switch stays an argument.
      {"({ additionalArguments: ['', 'first', '--second'], commandLineSwitches: ['', 'third'] })",
       false,
       {"--enable-sandbox", "--third", "first", "--", "--second"}},
      {"({ additionalArguments: ['a', 5] })", false, sandboxed},
  };
  // The last row shows that a list is taken whole or not at all: the 5 in ['a', 5] costs the good
  // entry 'a' too. In the row before it, the bare "--" ends the switches, which is what keeps
  // "--second" from being parsed as one.
  for (const Case& c : cases) {
    // Vectors compare in order, so a switch that moves to another place fails as well.
    EXPECT_EQ(RendererArguments(c.options, c.for_child_frame), c.expected) << c.options << " " << c.for_child_frame;
  }
  // A command line that keeps its renderer in the sandbox already gets neither engine switch.
  EXPECT_TRUE(RendererArguments("({ sandbox: false })", false, {"--enable-sandbox"}).empty());
}

TEST_F(PagePreferencesTest, InsecureContentFollowsWebSecurityUnlessGiven) {
  // Turning web security off turns insecure content on, unless allowRunningInsecureContent is
  // given as a boolean. 'yes' is not one, so that row still follows web security and ends at true.
  // In the last row 0 is falsy but not the boolean false, so web security is not turned off and
  // insecure content stays off.
  struct Case {
    const char* options;
    bool insecure_content;
  } cases[] = {
      {"({ webSecurity: false })", true},
      {"({ webSecurity: false, allowRunningInsecureContent: false })", false},
      {"({ webSecurity: false, allowRunningInsecureContent: 'yes' })", true},
      {"({ allowRunningInsecureContent: true })", true},
      {"({ webSecurity: 0 })", false},
  };
  for (const Case& c : cases) {
    std::unique_ptr<PagePreferences> preferences = Make(c.options);
    EXPECT_EQ(preferences->insecure_content(), c.insecure_content) << c.options;
    // New structs for each case, because OverrideWebkitPrefs writes into what it is handed and a
    // value left from the case before could hide a missing write.
    content::WebPreferences prefs;
    content::RendererPreferences renderer_prefs;
    preferences->OverrideWebkitPrefs(&prefs, &renderer_prefs);
    EXPECT_EQ(prefs.allow_running_insecure_content, c.insecure_content) << c.options;
    EXPECT_EQ(prefs.web_security_enabled, preferences->web_security()) << c.options;
  }
}

TEST_F(PagePreferencesTest, AColourTextWinsOverTransparency) {
  struct Case {
    const char* options;
    // Alpha is the top byte, followed by red, green and blue. '#123456' names no alpha and becomes
    // opaque, FF123456; '#80123456' brings its own 80. Transparency without a colour is 0, which
    // is not the same as nullopt: that means the options chose nothing.
    std::optional<uint32_t> color;
  } cases[] = {
      {"({ transparent: true })", 0u},
      {"({ transparent: true, backgroundColor: '#123456' })", 0xFF123456u},
      {"({ backgroundColor: '#80123456' })", 0x80123456u},
      {"({ transparent: false })", std::nullopt},
      {"({ backgroundColor: 5 })", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(Make(c.options)->background_color(), c.color) << c.options;
}

TEST_F(PagePreferencesTest, FontFamiliesGoToTheCommonScriptInFamilyOrder) {
  content::WebPreferences prefs;
  content::RendererPreferences renderer_prefs;
  // Zyyy is the ISO 15924 code for the common script. The Grek entry is there to show that a given
  // family replaces this one key and leaves the other scripts of the map alone.
  prefs.math_font_family_map["Zyyy"] = u"Old Math";
  prefs.math_font_family_map["Grek"] = u"Greek Math";
  prefs.serif_font_family_map["Zyyy"] = u"Old Serif";
  Make("({ defaultFontFamily: { math: 'New Math' } })")->OverrideWebkitPrefs(&prefs, &renderer_prefs);
  EXPECT_EQ(prefs.math_font_family_map, (content::ScriptFontFamilyMap{{"Grek", u"Greek Math"}, {"Zyyy", u"New Math"}}));
  // Only math was given, so the serif map keeps what the engine had.
  EXPECT_EQ(prefs.serif_font_family_map, (content::ScriptFontFamilyMap{{"Zyyy", u"Old Serif"}}));

  // A value that is not a string ends the reading; what came before it stays.
  content::WebPreferences partial;
  Make(
      "({ defaultFontFamily: { standard: 'A', serif: 7, sansSerif: 'C' }, defaultFontSize: 20, "
      "defaultMonospaceFontSize: 11, minimumFontSize: 6, defaultEncoding: 'UTF-8' })")
      ->OverrideWebkitPrefs(&partial, &renderer_prefs);
  EXPECT_EQ(partial.standard_font_family_map, (content::ScriptFontFamilyMap{{"Zyyy", u"A"}}));
  EXPECT_TRUE(partial.serif_font_family_map.empty());
  // 'C' is a proper string, but it comes after the 7 given for serif and is no longer read.
  EXPECT_TRUE(partial.sans_serif_font_family_map.empty());
  // The bad family stops the reading of families only; sizes and encoding in the same options
  // still arrive.
  EXPECT_EQ(partial.default_font_size, 20);
  EXPECT_EQ(partial.default_fixed_font_size, 11);
  EXPECT_EQ(partial.minimum_font_size, 6);
  EXPECT_EQ(partial.default_encoding, "UTF-8");
}

TEST_F(PagePreferencesTest, NamedSettingsTakeOnlyTheirTableNames) {
  // Names are matched exactly, capitals included: 'code' gives 1, while 'Code' ends at 0. A number
  // is not accepted in place of a name either, so autoplayPolicy: 1 gives 0 and not 1.
  struct Case {
    const char* options;
    int32_t autoplay_policy;
    int32_t script_cache_options;
  } cases[] = {
      {"({ autoplayPolicy: 'user-gesture-required', v8CacheOptions: 'code' })", 1, 1},
      {"({ autoplayPolicy: 'document-user-activation-required', v8CacheOptions: 'bypassHeatCheckAndEagerCompile' })", 2,
       3},
      {"({ autoplayPolicy: 'User-gesture-required', v8CacheOptions: 'Code' })", 0, 0},
      {"({ autoplayPolicy: 1, v8CacheOptions: 'bypassHeatCheck' })", 0, 2},
  };
  for (const Case& c : cases) {
    content::WebPreferences prefs;
    content::RendererPreferences renderer_prefs;
    Make(c.options)->OverrideWebkitPrefs(&prefs, &renderer_prefs);
    EXPECT_EQ(prefs.autoplay_policy, c.autoplay_policy) << c.options;
    EXPECT_EQ(prefs.script_cache_options, c.script_cache_options) << c.options;
  }
}

TEST_F(PagePreferencesTest, ImageAnimationPoliciesAreExactAndLastUntilTheNextMerge) {
  std::unique_ptr<PagePreferences> preferences = Make("({})");
  // Near misses: a wrong capital, a missing one, a trailing space and no text at all.
  for (const char* refused : {"AnimateOnce", "noanimation", "animate ", ""}) {
    EXPECT_FALSE(preferences->SetImageAnimationPolicy(refused)) << refused;
  }
  EXPECT_EQ(preferences->image_animation_policy(), PagePreferences::ImageAnimationPolicy::kAnimate);
  ASSERT_TRUE(preferences->SetImageAnimationPolicy("noAnimation"));
  // A refused name keeps the policy set before it. Falling back to the default here would quietly
  // start the animations again, and the 2 expected below would not come out.
  EXPECT_FALSE(preferences->SetImageAnimationPolicy("Animate"));
  content::WebPreferences prefs;
  content::RendererPreferences renderer_prefs;
  preferences->OverrideWebkitPrefs(&prefs, &renderer_prefs);
  EXPECT_EQ(prefs.animation_policy, 2);

  // The new options say nothing about images; the merge itself puts the policy back to kAnimate. A
  // caller that wants to keep a policy has to set it again after each Merge.
  preferences->Merge(binding::Dictionary(isolate(), Run("({ offscreen: true })").ToLocalChecked().As<v8::Object>()));
  EXPECT_EQ(preferences->image_animation_policy(), PagePreferences::ImageAnimationPolicy::kAnimate);
}

TEST_F(PagePreferencesTest, MergingAgainStartsFromTheDefaults) {
  std::unique_ptr<PagePreferences> preferences =
      Make("({ nodeIntegration: true, sandbox: false, backgroundColor: '#fff', preload: '/app/preload.js' })");
  EXPECT_EQ(preferences->preload_path(), base::FilePath("/app/preload.js"));
  // Names none of the earlier options, so any value that survives the merge shows up below.
  preferences->Merge(binding::Dictionary(isolate(), Run("({ webviewTag: true })").ToLocalChecked().As<v8::Object>()));
  EXPECT_FALSE(preferences->script_runtime_in_page());
  // Back to unset, not to true: the earlier false must leave no trace in the option itself.
  EXPECT_FALSE(preferences->sandbox().has_value());
  EXPECT_FALSE(preferences->background_color().has_value());
  EXPECT_FALSE(preferences->preload_path().has_value());
  EXPECT_TRUE(preferences->embedded_view_element());
  // The dictionary is rebuilt by the merge too. FindBool returns an optional, so a missing key
  // fails here just as a false one does.
  EXPECT_EQ(preferences->last_renderer_dictionary().FindBool("webviewTag"), true);
}

TEST_F(PagePreferencesTest, OnlyAbsolutePreloadPathsAndTheWebViewTextCount) {
  // A relative path is dropped and not resolved against some working directory.
  EXPECT_FALSE(Make("({ preload: 'preload.js' })")->preload_path().has_value());
  EXPECT_FALSE(Make("({ preload: './preload.js' })")->preload_path().has_value());
  EXPECT_FALSE(Make("({ preload: 5 })")->preload_path().has_value());
  // The type is compared as exact text: another capital or a trailing space makes it an ordinary
  // page.
  struct Case {
    const char* options;
    bool is_webview;
  } cases[] = {{"({ type: 'webview' })", true},
               {"({ type: 'webView' })", false},
               {"({ type: 'webview ' })", false},
               {"({})", false}};
  for (const Case& c : cases) EXPECT_EQ(Make(c.options)->is_webview(), c.is_webview) << c.options;
}

TEST_F(PagePreferencesTest, OwnPropertiesOnly) {
  // Object.create puts the three options on the prototype and leaves the object itself empty. If
  // inherited properties counted, anything a script adds to Object.prototype would become an
  // option of each page.
  std::unique_ptr<PagePreferences> preferences =
      Make("Object.create({ nodeIntegration: true, contextIsolation: false, webSecurity: false })");
  EXPECT_FALSE(preferences->script_runtime_in_page());
  EXPECT_TRUE(preferences->context_isolation());
  EXPECT_TRUE(preferences->web_security());
}

TEST_F(PagePreferencesTest, TheProcessWideListKeepsCreationOrder) {
  // The list belongs to the process, so an object left over from an earlier test would spoil the
  // comparisons below; the assertion stops here in that case.
  ASSERT_TRUE(PagePreferences::GetAll().empty());
  std::unique_ptr<PagePreferences> first = Make("({})");
  std::unique_ptr<PagePreferences> second = Make("({})");
  std::unique_ptr<PagePreferences> third = Make("({})");
  // Plain pointers without ownership: an entry is good only as long as its unique_ptr lives.
  EXPECT_EQ(PagePreferences::GetAll(), (std::vector<PagePreferences*>{first.get(), second.get(), third.get()}));
  // Taken from the middle, to show that destruction removes the right entry and that the rest keep
  // their order.
  second.reset();
  EXPECT_EQ(PagePreferences::GetAll(), (std::vector<PagePreferences*>{first.get(), third.get()}));
  first.reset();
  third.reset();
  EXPECT_TRUE(PagePreferences::GetAll().empty());
}

}  // namespace
}  // namespace browser
