// The context-menu dictionary: its keys in order, the frame read on demand, the flag objects bit by bit, the
// enumeration names, and can-paste asking the clipboard.

#include "src/binding/context_menu_converter.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/base/files/scoped_temp_dir.h"
#include "engine/ui/clipboard/clipboard.h"
#include "src/binding/lazy_frame_property.h"
#include "tests/support/binding_test_fixture.h"
#include "tests/support/scoped_environment_variable.h"

namespace binding {
namespace {

// The frames the test's pages have: (4, 7) is alive until a test removes it.
bool g_frame_alive = true;
// Counts the calls of the resolver, which is how a test tells a frame read on demand from one
// resolved while the menu was built.
int g_resolutions = 0;

// Makes a new object on each successful call, so two reads that give the same object can only come
// from one resolution. A removed frame or any other identifier gives null.
v8::Local<v8::Value> ResolveTestFrame(v8::Isolate* isolate, FrameRoutingId frame) {
  ++g_resolutions;
  if (!g_frame_alive || frame != FrameRoutingId{4, 7}) return v8::Null(isolate);
  v8::Local<v8::Object> object = v8::Object::New(isolate);
  object->Set(isolate->GetCurrentContext(), gin::StringToV8(isolate, "routingId"), v8::Number::New(isolate, 7)).Check();
  return object;
}

class ContextMenuConverterTest : public testing_support::BindingTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.CreateUniqueTempDir());
    // Set before the base class's SetUp, so that whatever starts there already finds the test's
    // own directory in the environment.
    runtime_dir_.emplace("XDG_RUNTIME_DIR", dir_.GetPath().value());
    BindingTest::SetUp();
    // These globals outlive the fixture, so each test has to put them back to their starting
    // values.
    g_frame_alive = true;
    g_resolutions = 0;
    SetFrameObjectResolver(&ResolveTestFrame);
  }
  void TearDown() override {
    // The resolver is not tied to the fixture either; removing it keeps these frames out of tests
    // that run later in the same process.
    SetFrameObjectResolver(nullptr);
    BindingTest::TearDown();
  }

  void SetMenu(const content::ContextMenuParams& params) { SetGlobal("menu", ConvertToScript(isolate(), params)); }

  // Declared before the variable that points to it, so the override is undone first, while the
  // directory still exists.
  base::ScopedTempDir dir_;
  // Optional because the path is known only once SetUp has created the directory.
  std::optional<testing_support::ScopedEnvironmentVariable> runtime_dir_;
};

TEST_F(ContextMenuConverterTest, TwentyFiveKeysInOrderWithTheFrameReadOnDemand) {
  content::ContextMenuParams params;
  params.frame_process_id = 4;
  params.frame_routing_id = 7;
  params.x = 10;
  params.y = -3;
  params.link_url = net::Url("https://example.com/a");
  params.link_text = u"caf\u00e9";
  params.selection_rect = gfx::Rect(1, 2, 3, 4);
  params.dictionary_suggestions = {u"one", u"two"};
  params.frame_charset = "utf-8";
  params.referrer_policy = content::ReferrerPolicy::kOrigin;
  params.source_type = ui::MenuSourceType::kKeyboard;
  SetMenu(params);
  // getOwnPropertyNames also lists properties that are not enumerable, which is why the frame
  // shows up here but not in Object.keys below.
  EXPECT_EQ(RunToString("Object.getOwnPropertyNames(menu).join()"),
            "frame,x,y,linkURL,linkText,pageURL,frameURL,srcURL,mediaType,mediaFlags,hasImageContents,isEditable,"
            "editFlags,selectionText,titleText,altText,suggestedFilename,misspelledWord,selectionRect,"
            "dictionarySuggestions,spellcheckEnabled,frameCharset,referrerPolicy,formControlType,menuSourceType");
  EXPECT_EQ(RunToString("Object.keys(menu).includes('frame')"), "false");
  EXPECT_EQ(g_resolutions, 0) << "the frame is resolved only when read";
  EXPECT_EQ(RunToString("[menu.x, menu.y, menu.linkURL, menu.linkText, menu.frameCharset, menu.referrerPolicy,"
                        " menu.menuSourceType, menu.formControlType, menu.mediaType].join('|')"),
            "10|-3|https://example.com/a|caf\u00e9|utf-8|origin|keyboard|none|none");
  EXPECT_EQ(RunToString("JSON.stringify([menu.selectionRect, menu.dictionarySuggestions])"),
            R"([{"x":1,"y":2,"width":3,"height":4},["one","two"]])");
  // The frame is read three times in this expression. The resolver would hand out a different
  // object each time, so the equality and the count of 1 both show that the first one was kept.
  EXPECT_EQ(RunToString("menu.frame.routingId + ' ' + (menu.frame === menu.frame)"), "7 true");
  EXPECT_EQ(g_resolutions, 1) << "the first read's object stays";

  // Once the frame is gone, a menu of it reads null.
  g_frame_alive = false;
  // The menu is built anew because the earlier one has already stored its frame object and would
  // go on returning it.
  SetMenu(params);
  EXPECT_TRUE(RunToBool("menu.frame === null"));
  // The frame flag is true again here, so the null comes from the identifier alone: (4, 8) is not
  // a frame the resolver knows.
  params.frame_routing_id = 8;
  g_frame_alive = true;
  SetMenu(params);
  EXPECT_TRUE(RunToBool("menu.frame === null"));
  SetFrameObjectResolver(nullptr);
  params.frame_routing_id = 7;
  SetMenu(params);
  EXPECT_TRUE(RunToBool("menu.frame === null")) << "without pages every frame reads as gone";
}

// Each row sets a single bit and lists all keys that read true, so a key that looks at the wrong
// bit fails, and so does a second key sharing the bit. canPaste is left to the next test because
// it also depends on the clipboard.
TEST_F(ContextMenuConverterTest, EachFlagKeyReadsItsOwnBit) {
  const struct {
    bool media;
    int32_t bit;
    const char* key;
  } cases[] = {
      {true, content::kMediaInError, "inError"},
      {true, content::kMediaPaused, "isPaused"},
      {true, content::kMediaMuted, "isMuted"},
      {true, content::kMediaCanSave, "canSave"},
      {true, content::kMediaHasAudio, "hasAudio"},
      {true, content::kMediaLoop, "isLooping"},
      {true, content::kMediaControls, "isControlsVisible"},
      {true, content::kMediaCanToggleControls, "canToggleControls"},
      {true, content::kMediaCanPrint, "canPrint"},
      {true, content::kMediaCanRotate, "canRotate"},
      {true, content::kMediaCanPictureInPicture, "canShowPictureInPicture"},
      {true, content::kMediaPictureInPicture, "isShowingPictureInPicture"},
      {true, content::kMediaCanLoop, "canLoop"},
      {false, content::kCanUndo, "canUndo"},
      {false, content::kCanRedo, "canRedo"},
      {false, content::kCanCut, "canCut"},
      {false, content::kCanCopy, "canCopy"},
      {false, content::kCanDelete, "canDelete"},
      {false, content::kCanSelectAll, "canSelectAll"},
      {false, content::kCanEditRichly, "canEditRichly"},
      {false, content::kCanTranslate, ""},  // not written
  };
  for (const auto& c : cases) {
    content::ContextMenuParams params;
    (c.media ? params.media_flags : params.edit_flags) = c.bit;
    SetMenu(params);
    const std::string object = c.media ? "menu.mediaFlags" : "menu.editFlags";
    // For kMediaPaused this gives "isPaused"; a second true key would add its name after a comma,
    // and a bit without a key gives the empty string.
    EXPECT_EQ(RunToString("Object.entries(" + object + ").filter(([k, v]) => v).map(([k]) => k).join()"), c.key)
        << c.bit;
  }
  // The totals catch a key that has no row above: 13 media keys as in the table, and 8 edit keys,
  // which are the seven in the table and canPaste.
  content::ContextMenuParams params;
  SetMenu(params);
  EXPECT_EQ(RunToString("Object.keys(menu.mediaFlags).length + ' ' + Object.keys(menu.editFlags).length"), "13 8");
}

TEST_F(ContextMenuConverterTest, CanPasteNeedsThePasteBitAndSomethingOnTheClipboard) {
  content::ContextMenuParams params;
  params.edit_flags = content::kCanPaste;
  // Text left on the clipboard by something earlier would make the first expectation fail.
  ui::Clipboard::Get()->Clear(ui::ClipboardBuffer::kCopyPaste);
  SetMenu(params);
  EXPECT_FALSE(RunToBool("menu.editFlags.canPaste")) << "an empty clipboard";
  { ui::ScopedClipboardWriter(ui::ClipboardBuffer::kCopyPaste).WriteText(u"paste me"); }
  // The writer is a temporary that is gone by now, so its text has been committed. The menu is
  // converted again to pick up the new state.
  SetMenu(params);
  EXPECT_TRUE(RunToBool("menu.editFlags.canPaste"));
  // The clipboard still holds the text, so false can only come from the missing bit.
  params.edit_flags = 0;
  SetMenu(params);
  EXPECT_FALSE(RunToBool("menu.editFlags.canPaste")) << "pasting not allowed there";
}

TEST_F(ContextMenuConverterTest, EnumerationNames) {
  // hasImageContents needs both the image type and the flag, so video with the flag set still
  // reads false. The number 9 is not a known type and falls back to "none".
  const struct {
    content::ContextMenuMediaType type;
    bool has_contents;
    const char* name;
    bool has_image_contents;
  } media[] = {
      {content::ContextMenuMediaType::kNone, true, "none", false},
      {content::ContextMenuMediaType::kImage, true, "image", true},
      {content::ContextMenuMediaType::kImage, false, "image", false},
      {content::ContextMenuMediaType::kVideo, true, "video", false},  // only images have contents
      {content::ContextMenuMediaType::kAudio, true, "audio", false},
      {content::ContextMenuMediaType::kCanvas, false, "canvas", false},
      {content::ContextMenuMediaType::kFile, false, "file", false},
      {content::ContextMenuMediaType::kPlugin, false, "plugin", false},
      {static_cast<content::ContextMenuMediaType>(9), true, "none", false},
  };
  for (const auto& c : media) {
    content::ContextMenuParams params;
    params.media_type = c.type;
    params.has_image_contents = c.has_contents;
    SetMenu(params);
    EXPECT_EQ(RunToString("menu.mediaType + ' ' + menu.hasImageContents"),
              std::string(c.name) + (c.has_image_contents ? " true" : " false"));
  }

  // No type, -1 and 33 all give "none", the last two being just outside the named range of 0 to
  // 32. Different numbers may share a name, as 28 and 30 do.
  const struct {
    std::optional<int32_t> type;
    const char* name;
  } controls[] = {{std::nullopt, "none"}, {0, "button-button"}, {23, "input-text"},
                  {28, "select-one"},     {30, "select-one"},   {31, "text-area"},
                  {32, "custom-element"}, {33, "none"},         {-1, "none"}};
  for (const auto& c : controls) EXPECT_EQ(FormControlTypeName(c.type), c.name);

  // Source types: every name both ways; the exact letter case only.
  for (const EnumNameEntry& entry : MenuSourceTypeNames) {
    ui::MenuSourceType type = ui::MenuSourceType::kNone;
    // The loop runs over the converter's own table, so a new entry is tested without a change
    // here: its text must read as its value, and the value must be written as the same text.
    ASSERT_TRUE(ConvertFromScript(isolate(), gin::StringToV8(isolate(), entry.text()), &type)) << entry.name;
    EXPECT_EQ(static_cast<int32_t>(type), entry.value);
    EXPECT_EQ(ToUtf8(ConvertToScript(isolate(), type)), entry.text());
  }
  ui::MenuSourceType type = ui::MenuSourceType::kStylus;
  for (const char* refused : {"'Mouse'", "'MOUSE'", "1", "'mouse '"}) {
    EXPECT_FALSE(ConvertFromScript(isolate(), Run(refused).ToLocalChecked(), &type)) << refused;
  }
  // One check after the loop is enough, since a refusal that wrote to the target would have
  // replaced the starting value.
  EXPECT_EQ(type, ui::MenuSourceType::kStylus);
}

TEST_F(ContextMenuConverterTest, OnlyAFrameIdentifierReadsAsOne) {
  // The negative number shows that the sign survives the trip through the script object.
  v8::Local<v8::Object> identifier = CreateFrameIdentifier(isolate(), {12, -5}).ToLocalChecked();
  FrameRoutingId frame;
  ASSERT_TRUE(ReadFrameIdentifier(isolate(), identifier, &frame));
  EXPECT_EQ(frame, (FrameRoutingId{12, -5}));
  // Objects and arrays with the same numbers under the same indexes are refused, so script cannot
  // build an identifier by imitating its look.
  for (const char* other : {"({0: 12, 1: -5})", "[12, -5]", "12", "null"}) {
    EXPECT_FALSE(ReadFrameIdentifier(isolate(), Run(other).ToLocalChecked(), &frame)) << other;
  }
}

}  // namespace
}  // namespace binding
