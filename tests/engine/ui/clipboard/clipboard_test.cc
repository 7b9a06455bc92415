/*
 * Checks the clipboard from writer to reader inside a private session directory. A
 * ScopedClipboardWriter gathers formats and hands them over as one commit, and the Clipboard then
 * reads each format back from the chosen buffer. ClipboardTestControls stands on the other side:
 * it seeds a buffer, counts commits and holds back image answers. Text-like reads fill their
 * output before they return, while an image arrives through a callback that needs the run loop to
 * turn.
 */
#include "engine/ui/clipboard/clipboard.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/base/files/scoped_temp_dir.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/ui/clipboard/clipboard_test_controls.h"
#include "engine/ui/gfx/png_codec.h"
#include "tests/support/scoped_environment_variable.h"

namespace ui {
namespace {

// Gives each test its own XDG_RUNTIME_DIR. Clipboard::Get() takes no argument that could tell
// tests apart, so the fresh directory is what keeps their contents separate.
class ClipboardTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.CreateUniqueTempDir());
    // Must follow the creation of the directory, whose path it needs; hence the optional, which is
    // filled only here.
    runtime_dir_.emplace("XDG_RUNTIME_DIR", dir_.GetPath().value());
  }

  Clipboard* clipboard() { return Clipboard::Get(); }

  // Members are destroyed in reverse order: first the environment variable, then the directory it
  // points to, and last the executor that the posted image answers run on.
  base::SingleThreadTaskExecutor executor_;
  base::ScopedTempDir dir_;
  std::optional<testing_support::ScopedEnvironmentVariable> runtime_dir_;
};

TEST_F(ClipboardTest, EveryFormatRoundTripsInOneCommit) {
  // One opaque pixel and one fully transparent one. At alpha 255 and 0 the conversion between
  // premultiplied pixels and PNG's straight alpha loses nothing, so the bytes can be compared
  // exactly later.
  gfx::Bitmap bitmap = *gfx::Bitmap::Allocate(2, 1, gfx::ColorType::kBgra8888, gfx::AlphaType::kPremultiplied);
  bitmap.pixels() = {1, 2, 3, 255, 0, 0, 0, 0};
  // Only the difference is checked below, so commits made by earlier tests don't matter.
  const int commits = ClipboardTestControls::CommitCount();
  {
    // The inner scope ends the writer's life before the commits are counted; its seven writes must
    // show up as a single commit.
    ScopedClipboardWriter writer(ClipboardBuffer::kCopyPaste);
    writer.WriteText(u"caf\u00e9");
    writer.WriteRTF("{\\rtf1 x}");
    writer.WriteHTML(u"<b>bold</b>", "https://source.example/");
    writer.WriteBookmark(u"Title", "https://example.com/");
    writer.WriteImage(bitmap);
    // The length is given because the data starts with a NUL, where a plain C string would end.
    writer.WriteData(u"com.example.custom", std::string("\0\1\2", 3));
    writer.WriteFilenames({base::FilePath("/tmp/a b.txt"), base::FilePath("/tmp/c")});
  }
  EXPECT_EQ(ClipboardTestControls::CommitCount(), commits + 1);

  std::u16string text;
  clipboard()->ReadText(ClipboardBuffer::kCopyPaste, &text);
  EXPECT_EQ(text, u"caf\u00e9");
  std::string rtf;
  clipboard()->ReadRTF(ClipboardBuffer::kCopyPaste, &rtf);
  EXPECT_EQ(rtf, "{\\rtf1 x}");
  std::u16string markup;
  std::string url;
  // Start values other than the expected ones, so that a start of 0 proves the call wrote it.
  uint32_t start = 9, end = 9;
  clipboard()->ReadHTML(ClipboardBuffer::kCopyPaste, &markup, &url, &start, &end);
  EXPECT_EQ(markup, u"<b>bold</b>");
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, markup.size());
  std::u16string title;
  clipboard()->ReadBookmark(&title, &url);
  EXPECT_EQ(title, u"Title");
  EXPECT_EQ(url, "https://example.com/");
  std::string data;
  // Custom data is read in two steps: this table maps the format's name to the type it is stored
  // under, and ReadData takes that type.
  const std::map<std::string, std::string> table = clipboard()->ReadCustomFormatTable(ClipboardBuffer::kCopyPaste);
  ASSERT_EQ(table.count("com.example.custom"), 1u);
  clipboard()->ReadData(table.at("com.example.custom"), &data);
  EXPECT_EQ(data, std::string("\0\1\2", 3));
  clipboard()->ReadData(kMimeTypeUriList, &data);
  // File names come back as a URI list: the space is escaped as %20 and each entry, the last
  // included, ends in CRLF.
  EXPECT_EQ(data, "file:///tmp/a%20b.txt\r\nfile:///tmp/c\r\n");
  EXPECT_TRUE(clipboard()->IsFormatAvailable(kMimeTypePng, ClipboardBuffer::kCopyPaste));
  EXPECT_FALSE(clipboard()->IsFormatAvailable(kMimeTypePng, ClipboardBuffer::kSelection)) << "buffers stay apart";

  std::optional<std::vector<uint8_t>> png;
  // The callback writes through a pointer to the local `png`, so the loop has to run before this
  // function returns.
  clipboard()->ReadImage(
      ClipboardBuffer::kCopyPaste,
      base::BindOnce(
          [](std::optional<std::vector<uint8_t>>* out, std::vector<uint8_t> bytes) { *out = std::move(bytes); }, &png));
  EXPECT_FALSE(png) << "the answer is a posted task";
  base::RunLoop().RunUntilIdle();
  ASSERT_TRUE(png);
  // Compares decoded pixels and not PNG bytes, as the same image can be encoded in more than one
  // way.
  std::optional<gfx::Bitmap> decoded = gfx::PngCodec::Decode(png->data(), png->size());
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->pixels(), bitmap.pixels());
}

TEST_F(ClipboardTest, ContentsAreTheFilesOfTheSessionReadAtEveryCall) {
  // Puts the text in the buffer without going through a ScopedClipboardWriter.
  ClipboardTestControls::Seed(ClipboardBuffer::kSelection, {{kMimeTypeText, "from another program"}});
  std::u16string text;
  clipboard()->ReadText(ClipboardBuffer::kSelection, &text);
  EXPECT_EQ(text, u"from another program");
  clipboard()->ReadText(ClipboardBuffer::kCopyPaste, &text);
  // `text` still held the selection's contents, so this also shows that reading an empty buffer
  // clears the output.
  EXPECT_EQ(text, u"");
  const int commits = ClipboardTestControls::CommitCount();
  { ScopedClipboardWriter writer(ClipboardBuffer::kSelection); }  // nothing written: nothing committed
  EXPECT_EQ(ClipboardTestControls::CommitCount(), commits);
  clipboard()->Clear(ClipboardBuffer::kSelection);
  EXPECT_TRUE(clipboard()->ReadAvailableTypes(ClipboardBuffer::kSelection).empty());
  EXPECT_EQ(ClipboardTestControls::ReadBack(ClipboardBuffer::kSelection).size(), 0u);
}

TEST_F(ClipboardTest, AHeldImageAnswerWaitsForItsRelease) {
  ClipboardTestControls::HoldImageAnswers(true);
  bool answered = false;
  clipboard()->ReadImage(ClipboardBuffer::kCopyPaste, base::BindOnce(
                                                          [](bool* answered, std::vector<uint8_t> bytes) {
                                                            *answered = true;
                                                            // A buffer without an image still answers, with an
                                                            // empty vector, so callers can wait for the callback
                                                            // in every case.
                                                            EXPECT_TRUE(bytes.empty()) << "no image in the buffer";
                                                          },
                                                          &answered));
  base::RunLoop().RunUntilIdle();
  // The loop has gone idle and the answer is still held, so it isn't merely late.
  EXPECT_FALSE(answered);
  ClipboardTestControls::HoldImageAnswers(false);
  // Lifting the hold is followed by another turn of the loop, in which the answer has to arrive.
  base::RunLoop().RunUntilIdle();
  EXPECT_TRUE(answered);
}

}  // namespace
}  // namespace ui
