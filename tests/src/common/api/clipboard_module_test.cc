// The clipboard module over the session's clipboard: what each member writes and reads, which buffer it
// works on, one update per write member, and the picture read's wait.

#include "src/common/api/clipboard_module.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "engine/base/files/scoped_temp_dir.h"
#include "engine/base/functional/bind.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/base/task/task_runner.h"
#include "engine/ui/clipboard/clipboard_test_controls.h"
#include "src/common/api/native_image_module.h"
#include "src/runtime/application_readiness.h"
#include "tests/support/binding_test_fixture.h"
#include "tests/support/scoped_environment_variable.h"

namespace api {
namespace {

using ui::ClipboardBuffer;
using ui::ClipboardTestControls;

// Scripts reach the two modules under test through the globals `clipboard`, `images` and
// `nativeImage`. What they wrote is checked either by other scripts or through
// ClipboardTestControls, which does not go through the module.
class ClipboardModuleTest : public testing_support::BindingTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.CreateUniqueTempDir());
    // The variable must name the new directory before the base SetUp runs, so that whatever is
    // started there already sees the test's own runtime directory.
    runtime_dir_.emplace("XDG_RUNTIME_DIR", dir_.GetPath().value());
    BindingTest::SetUp();
    // A fatal failure inside the base SetUp returns only from that function, so it has to be asked
    // for here before isolate() and context() are used.
    if (HasFatalFailure()) return;
    v8::Local<v8::Object> exports = v8::Object::New(isolate());
    InitializeClipboardModule(exports, v8::Undefined(isolate()), context(), nullptr);
    SetGlobal("clipboard", exports);
    v8::Local<v8::Object> images = v8::Object::New(isolate());
    InitializeNativeImageModule(images, v8::Undefined(isolate()), context(), nullptr);
    SetGlobal("images", images);
    // The module's exports hold the class under a key, and the alias lets the cases write
    // nativeImage.createFromBitmap(...) directly.
    Run("globalThis.nativeImage = images.nativeImage;");
  }

  // The formats of the buffer, as another program would find them.
  std::map<std::string, std::string> Contents(ClipboardBuffer buffer = ClipboardBuffer::kCopyPaste) {
    return ClipboardTestControls::ReadBack(buffer);
  }

  // Runs `source` and gives the number of clipboard updates it made.
  int CommitsOf(const char* source) {
    // The counter runs on through the whole test, so only the difference around `source` tells how
    // many updates this script made.
    const int before = ClipboardTestControls::CommitCount();
    Run(source);
    return ClipboardTestControls::CommitCount() - before;
  }

  // Gives the test thread the task runner that the picture read test posts to. Members go in
  // reverse order, so the variable's object is destroyed before the directory it names, and the
  // executor last.
  base::SingleThreadTaskExecutor executor_;
  base::ScopedTempDir dir_;
  // Optional because the path to put into the variable exists only once SetUp has created the
  // directory.
  std::optional<testing_support::ScopedEnvironmentVariable> runtime_dir_;
};

// Each case writes through one member and reads back through its partner, and the number of
// clipboard updates is checked along the way.
TEST_F(ClipboardModuleTest, EachFormatRoundTripsInOneUpdate) {
  // The raw bytes include a 0, which would end a C string early, and the second pixel of the
  // picture is fully transparent. In the file list a space becomes %20 and each entry ends in
  // CRLF; an empty list still puts text/uri-list on the clipboard. The find text members write
  // nothing and read back an empty string.
  const struct {
    const char* write;
    const char* read;
    const char* expected;
  } cases[] = {
      {"clipboard.writeText('caf\\u00e9')", "clipboard.readText()", "caf\u00e9"},
      {"clipboard.writeRTF('{\\\\rtf1 x}')", "clipboard.readRTF()", "{\\rtf1 x}"},
      {"clipboard.writeHTML('<b>bold</b>')", "clipboard.readHTML()", "<b>bold</b>"},
      {"clipboard.writeBookmark('Example', 'https://example.com/')", "JSON.stringify(clipboard.readBookmark())",
       R"({"title":"Example","url":"https://example.com/"})"},
      {"clipboard.writeBuffer('com.example.raw', Buffer.from([0, 1, 255]))",
       "[...clipboard.readBuffer('com.example.raw')].join()", "0,1,255"},
      {"clipboard.writeBuffer('com.example.text', Buffer.from('d\\u00e9j\\u00e0'))",
       "clipboard.read('com.example.text')", "d\u00e9j\u00e0"},
      {"clipboard.writeImage(nativeImage.createFromBitmap(Buffer.from([1, 2, 3, 255, 0, 0, 0, 0]),"
       "  {width: 2, height: 1}))",
       "[...clipboard.readImage().toBitmap()].join()", "1,2,3,255,0,0,0,0"},
      {"clipboard.writeFilesToClipboard(['/tmp/a b.txt', '/tmp/c'])", "clipboard.read('text/uri-list')",
       "file:///tmp/a%20b.txt\r\nfile:///tmp/c\r\n"},
      {"clipboard.writeFilesToClipboard([])", "clipboard.availableFormats().join()", "text/uri-list"},
      {"clipboard.writeFindText('ignored')", "clipboard.readFindText()", ""},
  };
  for (const auto& c : cases) {
    // Clearing stands outside CommitsOf, so its own update is not counted. It also keeps an
    // earlier case's formats out of the availableFormats() answer.
    Run("clipboard.clear()");
    // The find text case is picked out by its source text: it must make no update, where the
    // others must make exactly one.
    const bool writes = std::string(c.write).find("FindText") == std::string::npos;
    EXPECT_EQ(CommitsOf(c.write), writes ? 1 : 0) << c.write;
    EXPECT_EQ(RunToString(c.read), c.expected) << c.write;
  }
  // Custom data is kept under a name of its own, which the custom-format table leads to.
  Run("clipboard.writeBuffer('com.example.raw', Buffer.from('x'))");
  // has() and availableFormats() go by the stored names. That differs from readBuffer() and read()
  // in the table above, which find custom data by the name the script gave it.
  EXPECT_EQ(RunToString("clipboard.has('com.example.raw')"), "false");
  EXPECT_EQ(RunToString("clipboard.availableFormats().join()"), "application/x-kestrane-custom-com.example.raw");
  EXPECT_EQ(RunToString("clipboard.read('application/x-kestrane-custom-com.example.raw')"), "x");
}

// Readers of an empty clipboard neither throw nor give null objects: texts are empty, lists and
// buffers have length 0, and the picture is an empty image.
TEST_F(ClipboardModuleTest, NothingOnTheClipboardReadsAsEmpty) {
  Run("clipboard.clear()");
  // Four empty strings and two zero lengths joined by five bars give "||||0|0".
  EXPECT_EQ(RunToString("[clipboard.readText(), clipboard.readRTF(), clipboard.readHTML(), clipboard.read('x'),"
                        " clipboard.readBuffer('x').length, clipboard.availableFormats().length].join('|')"),
            "||||0|0");
  // JSON.stringify leaves out undefined properties, so this also shows that both keys are present
  // as strings.
  EXPECT_EQ(RunToString("JSON.stringify(clipboard.readBookmark())"), R"({"title":"","url":""})");
  EXPECT_TRUE(RunToBool("clipboard.readImage().isEmpty()"));
  // Bytes that are no PNG give an empty image too.
  ClipboardTestControls::Seed(ClipboardBuffer::kCopyPaste, {{ui::kMimeTypePng, "not a png"}});
  EXPECT_TRUE(RunToBool("clipboard.readImage().isEmpty()"));
}

// The buffer argument is compared exactly, case included. Anything else, even a number or an
// object, means the standard buffer and does not throw.
TEST_F(ClipboardModuleTest, OnlyTheExactWordSelectionNamesTheSelectionBuffer) {
  const struct {
    const char* buffer_argument;
    ClipboardBuffer written;
  } cases[] = {
      {"", ClipboardBuffer::kCopyPaste},
      {", 'selection'", ClipboardBuffer::kSelection},
      {", 'Selection'", ClipboardBuffer::kCopyPaste},
      {", 'clipboard'", ClipboardBuffer::kCopyPaste},
      {", 1", ClipboardBuffer::kCopyPaste},
      {", {}", ClipboardBuffer::kCopyPaste},
  };
  for (const auto& c : cases) {
    // Both buffers start empty, so a single format in one and none in the other shows where the
    // text went.
    Run("clipboard.clear(); clipboard.clear('selection')");
    Run("clipboard.writeText('kept'" + std::string(c.buffer_argument) + ")");
    // The buffer that the case must leave untouched.
    const ClipboardBuffer other =
        c.written == ClipboardBuffer::kSelection ? ClipboardBuffer::kCopyPaste : ClipboardBuffer::kSelection;
    EXPECT_EQ(Contents(c.written).size(), 1u) << c.buffer_argument;
    EXPECT_TRUE(Contents(other).empty()) << c.buffer_argument;
  }
  // Readers take the same argument: the two buffers stay apart.
  Run("clipboard.writeText('standard'); clipboard.writeText('selected', 'selection')");
  // 'Selection' with a capital reads the standard buffer, as it does for writing. The final 1
  // counts the single text format in the selection buffer.
  EXPECT_EQ(RunToString("[clipboard.readText(), clipboard.readText('selection'), clipboard.readText('Selection'),"
                        " clipboard.availableFormats('selection').length].join()"),
            "standard,selected,standard,1");
}

// write() puts all recognised keys of one object on the clipboard together, replacing what was
// there, and leaves out the keys it cannot use.
TEST_F(ClipboardModuleTest, TheMultiFormatWriteIsOneUpdateOfItsOwnKeys) {
  // Five keys, one update: had each key been written separately, the count would be 5.
  EXPECT_EQ(CommitsOf("clipboard.write({text: 'https://example.com/', bookmark: 'Example', rtf: '{\\\\rtf1}',"
                      "  html: '<i>x</i>', image: nativeImage.createFromBitmap(Buffer.alloc(4, 255),"
                      "  {width: 1, height: 1})})"),
            1);
  // The five stored formats, one for each key, are expected in sorted order.
  EXPECT_EQ(RunToString("clipboard.availableFormats().join()"),
            "application/x-kestrane-bookmark,image/png,text/html,text/plain;charset=utf-8,text/rtf");
  // The bookmark takes its title from `bookmark` and its address from `text`, which is also stored
  // as plain text.
  EXPECT_EQ(RunToString("JSON.stringify(clipboard.readBookmark())"),
            R"({"title":"Example","url":"https://example.com/"})");

  // A title without a text writes no bookmark; inherited keys and values of the wrong kind are skipped.
  Run("clipboard.write({bookmark: 'Alone', html: '<p>p</p>'})");
  // Only the new HTML is left, so the five formats of the write before were replaced and not added
  // to.
  EXPECT_EQ(RunToString("clipboard.availableFormats().join()"), "text/html");
  // `text` sits on the prototype and `rtf` is a number, so of the three only the object's own
  // string `html` is written.
  Run("clipboard.write(Object.assign(Object.create({text: 'inherited'}), {rtf: 5, html: 'own'}))");
  EXPECT_EQ(RunToString("clipboard.availableFormats().join()"), "text/html");
  // An image path that loads nothing is skipped; null is an empty image, which writes nothing either.
  Run("clipboard.write({text: 't', image: '/no/such/image.png'})");
  // Inside write() an unloadable path is dropped without an exception, whereas writeImage() throws
  // for the same path in the test below.
  EXPECT_EQ(RunToString("clipboard.availableFormats().join()"), "text/plain;charset=utf-8");
  Run("clipboard.write({text: 'u', image: null})");
  // The text differs from the 't' before it, so this shows that the write with the null image took
  // place and is not reading the older contents.
  EXPECT_EQ(RunToString("clipboard.readText()"), "u");
  EXPECT_EQ(RunToString("clipboard.availableFormats().join()"), "text/plain;charset=utf-8");
}

// A rejected call must leave the clipboard as it was: no update is made, not even one that clears
// it.
TEST_F(ClipboardModuleTest, ArgumentsThatDoNotFitThrowAndWriteNothing) {
  // This text is the witness that the last line of the test looks for after all the failing calls.
  Run("clipboard.writeText('before')");
  // Missing and unconvertible arguments give a TypeError with the index, counted from 0. A value
  // that is no Buffer, a plain array included, gives a plain Error. A path that loads no picture
  // counts as a failed conversion from string.
  const struct {
    const char* call;
    const char* error;
  } cases[] = {
      {"clipboard.writeText(5)", "TypeError: Argument at index 0 could not be converted from number"},
      {"clipboard.writeText()", "TypeError: Missing argument at index 0"},
      {"clipboard.writeBookmark('title')", "TypeError: Missing argument at index 1"},
      {"clipboard.writeBuffer('com.example.raw', 'not a buffer')", "Error: The buffer must be a Buffer."},
      {"clipboard.writeBuffer('com.example.raw', [1, 2])", "Error: The buffer must be a Buffer."},
      {"clipboard.writeImage('/no/such/image.png')",
       "TypeError: Argument at index 0 could not be converted from string"},
  };
  for (const auto& c : cases) {
    // Taken anew for each case, so a stray update is reported against the call that made it.
    const int before = ClipboardTestControls::CommitCount();
    EXPECT_EQ(RunExpectingException(c.call), c.error) << c.call;
    EXPECT_EQ(ClipboardTestControls::CommitCount(), before) << c.call;
  }
  EXPECT_EQ(RunToString("clipboard.readText()"), "before");
}

TEST_F(ClipboardModuleTest, ThePictureReadRunsOtherTasksWhileItWaitsAndNeedsAReadyApplication) {
  Run("clipboard.writeImage(nativeImage.createFromBitmap(Buffer.from([9, 8, 7, 255]), {width: 1, height: 1}))");
  // From here the picture's answer is held back, so the read below has to wait. The only thing
  // that lets it through is the task posted next, so a wait that ran no tasks would never get its
  // answer.
  ClipboardTestControls::HoldImageAnswers(true);
  // Another task gets its turn before the answer, which it lets through.
  base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(
      base::BindOnce([] { ClipboardTestControls::HoldImageAnswers(false); }));
  EXPECT_EQ(RunToString("[...clipboard.readImage().toBitmap()].join()"), "9,8,7,255");

  // With a query that answers false the read throws at once, although the picture is still on the
  // clipboard.
  runtime::SetApplicationReadyQuery([] { return false; });
  EXPECT_EQ(RunExpectingException("clipboard.readImage()"),
            "Error: Cannot read an image from the clipboard: the application is not ready yet");
  runtime::SetApplicationReadyQuery([] { return true; });
  // The same picture is readable again, so the refused read took nothing away.
  EXPECT_FALSE(RunToBool("clipboard.readImage().isEmpty()"));
  // The query is not owned by the fixture and would stay set for the tests that follow.
  runtime::SetApplicationReadyQuery(nullptr);
}

// Needs no script engine, so it is a plain test without the fixture.
TEST(ClipboardHtmlFragmentTest, TheFragmentBetweenItsOffsetsCutAtTheEnd) {
  // The markup is 11 characters long, with "bold" at 3 to 7. An end past the text is cut to 11, an
  // end before the start counts as 11, and a start at or past 11 gives nothing. In the last case
  // the start is past the text and the end before the start, and the result is still empty.
  const struct {
    uint32_t start;
    uint32_t end;
    const char16_t* fragment;
  } cases[] = {
      {0, 11, u"<b>bold</b>"}, {3, 7, u"bold"}, {3, 2, u"bold</b>"},  // an end before the start: to the end
      {3, 99, u"bold</b>"},    {11, 11, u""},   {12, 20, u""},        // a start past the end
      {0xFFFFFFFF, 1, u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(clipboard::HtmlFragment(u"<b>bold</b>", c.start, c.end), c.fragment) << c.start << " " << c.end;
  }
}

}  // namespace
}  // namespace api
