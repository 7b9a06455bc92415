/*
 * Backs the script clipboard module by converting between script values and the text, bitmaps and
 * bytes of the platform's ui::Clipboard. Functions that receive the call arguments let
 * BufferFromArguments pick the buffer from an optional trailing string; the others use the
 * standard buffer or name none. Writes gather in a ScopedClipboardWriter and go out when it is
 * destroyed, so formats put into one writer land together. The image read is answered through a
 * callback, and a nested run loop makes it synchronous for the script.
 */
#include "src/common/api/clipboard_module.h"

#include <node_buffer.h>

#include <algorithm>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "engine/base/files/file_path.h"
#include "engine/base/functional/bind.h"
#include "engine/base/strings/utf_string_conversions.h"
#include "engine/base/task/run_loop.h"
#include "engine/ui/gfx/multi_scale_image.h"
#include "engine/ui/gfx/png_codec.h"
#include "engine/ui/image.h"
#include "src/binding/call_arguments.h"
#include "src/binding/dictionary.h"
#include "src/binding/file_path_converter.h"
#include "src/binding/module_exports.h"
#include "src/common/api/image_converter.h"
#include "src/common/api/native_image_texts.h"
#include "src/runtime/application_readiness.h"
#include "src/runtime/process_type.h"

namespace api {
namespace clipboard {
namespace {

constexpr char kSelectionBufferName[] = "selection";

ui::Clipboard* Platform() { return ui::Clipboard::Get(); }

// Tries the name first as a format that is available directly, then as a key in the custom format
// table, whose value is the name the data is stored under. With a table entry from "my/type" to
// "slot0", asking for "my/type" reads "slot0". A name found in neither place is read as given.
std::string ReadFormat(const std::string& name) {
  std::string data;
  if (Platform()->IsFormatAvailable(name, ui::ClipboardBuffer::kCopyPaste)) {
    Platform()->ReadData(name, &data);
    return data;
  }
  const std::map<std::string, std::string> table = Platform()->ReadCustomFormatTable(ui::ClipboardBuffer::kCopyPaste);
  auto custom = table.find(name);
  Platform()->ReadData(custom == table.end() ? name : custom->second, &data);
  return data;
}

std::vector<std::u16string> ListFormats(binding::CallArguments* args) {
  return Platform()->ReadAvailableTypes(BufferFromArguments(args));
}

// The name is already taken from the arguments when the body runs, so BufferFromArguments looks at
// the one after it.
bool HasFormat(binding::CallArguments* args, std::string name) {
  return Platform()->IsFormatAvailable(name, BufferFromArguments(args));
}

std::string GetFormatData(std::string name) { return ReadFormat(name); }

v8::Local<v8::Value> GetFormatBytes(v8::Isolate* isolate, std::string name) {
  const std::string data = ReadFormat(name);
  v8::Local<v8::Object> buffer;
  // The string is only a byte container here: passing its size keeps zero bytes, and the copy is
  // needed because data is gone on return. An empty handle comes back when the Buffer cannot be
  // made.
  if (!node::Buffer::Copy(isolate, data.data(), data.size()).ToLocal(&buffer)) return {};
  return buffer;
}

// The image's scale-1 bitmap in a bitmap of its own, rows without padding; none when it cannot be made.
std::optional<gfx::Bitmap> OwnBitmapCopy(const gfx::Image& image) {
  const gfx::MultiScaleImage reps = image.AsMultiScaleImage();
  const gfx::ImageRep* rep = reps.GetRepresentation(1.0f);
  if (!rep || rep->is_null()) return std::nullopt;
  const gfx::Bitmap& source = rep->bitmap();
  // Bitmap::Allocate refuses what no bitmap can hold, a row past 31 bits among it.
  std::optional<gfx::Bitmap> copy =
      gfx::Bitmap::Allocate(source.width(), source.height(), source.color_type(), source.alpha_type());
  if (!copy) return std::nullopt;
  // Widened to 64 bits before multiplying: at 4 bytes a pixel, a width of 2^30 would wrap to 0 in
  // 32 bits.
  const uint64_t row_bytes = uint64_t{source.width()} * gfx::Bitmap::BytesPerPixel(source.color_type());
  // A source row shorter than its pixels would make the copy read into the next row, and a padded
  // destination would put rows at the wrong offsets.
  if (row_bytes > source.row_bytes() || row_bytes != copy->row_bytes()) return std::nullopt;
  // Rows are copied singly because the source may be padded. With 12 bytes of pixels and a source
  // stride of 16, row 1 moves from offset 16 to offset 12.
  for (uint32_t y = 0; y < source.height(); ++y) {
    std::copy_n(source.pixels().begin() + static_cast<size_t>(y) * source.row_bytes(), row_bytes,
                copy->pixels().begin() + static_cast<size_t>(y) * row_bytes);
  }
  return copy;
}

void PutMany(binding::CallArguments* args, binding::Dictionary data) {
  ui::ScopedClipboardWriter writer(BufferFromArguments(args));
  std::u16string text;
  // Each key is optional and skipped when it does not convert. The bookmark is read only inside
  // this branch because the text serves as its address, so a bookmark given without text is not
  // written.
  if (data.Get("text", &text)) {
    writer.WriteText(text);
    std::u16string title;
    if (data.Get("bookmark", &title)) writer.WriteBookmark(title, base::UTF16ToUTF8(text));
  }
  std::string rtf;
  if (data.Get("rtf", &rtf)) writer.WriteRTF(rtf);
  std::u16string html;
  if (data.Get("html", &html)) writer.WriteHTML(html, std::string());
  gfx::Image image;
  if (data.Get("image", &image)) {
    const gfx::MultiScaleImage reps = image.AsMultiScaleImage();
    if (const gfx::ImageRep* rep = reps.GetRepresentation(1.0f)) writer.WriteImage(rep->bitmap());
  }
}

std::u16string GetPlainText(binding::CallArguments* args) {
  const ui::ClipboardBuffer buffer = BufferFromArguments(args);
  // The session's clipboard keeps one text format, UTF-8, for 16-bit and 8-bit text alike.
  std::u16string text;
  if (Platform()->IsFormatAvailable(ui::kMimeTypeText, buffer)) Platform()->ReadText(buffer, &text);
  return text;
}

void PutPlainText(binding::CallArguments* args, std::u16string text) {
  // The writer is a temporary that dies at the end of this statement, so the update is made before
  // the call returns.
  ui::ScopedClipboardWriter(BufferFromArguments(args)).WriteText(text);
}

std::u16string GetRichText(binding::CallArguments* args) {
  std::string rtf;
  Platform()->ReadRTF(BufferFromArguments(args), &rtf);
  return base::UTF8ToUTF16(rtf);
}

void PutRichText(binding::CallArguments* args, std::string rtf) {
  ui::ScopedClipboardWriter(BufferFromArguments(args)).WriteRTF(rtf);
}

std::u16string GetMarkup(binding::CallArguments* args) {
  std::u16string markup;
  std::string source_url;
  uint32_t start = 0;
  uint32_t end = 0;
  Platform()->ReadHTML(BufferFromArguments(args), &markup, &source_url, &start, &end);
  // The clipboard may hold markup around the copied part; start and end mark the part the script
  // gets.
  return HtmlFragment(markup, start, end);
}

void PutMarkup(binding::CallArguments* args, std::u16string markup) {
  ui::ScopedClipboardWriter(BufferFromArguments(args)).WriteHTML(markup, std::string());
}

binding::Dictionary GetLink(v8::Isolate* isolate) {
  binding::Dictionary bookmark = binding::Dictionary::CreateEmpty(isolate);
  std::u16string title;
  std::string url;
  Platform()->ReadBookmark(&title, &url);
  bookmark.Set("title", title);
  bookmark.Set("url", base::UTF8ToUTF16(url));
  return bookmark;
}

void PutLink(binding::CallArguments* args, std::u16string title, std::string url) {
  ui::ScopedClipboardWriter(BufferFromArguments(args)).WriteBookmark(title, url);
}

// Runs inside GetPicture's loop and fills that function's local through the pointer. Bytes that do
// not decode as PNG give an image without representations. The quit must run in that case too, or
// GetPicture would go on waiting.
void OnPictureRead(std::optional<gfx::Image>* image, base::OnceClosure quit, std::vector<uint8_t> png) {
  gfx::MultiScaleImage reps;
  if (std::optional<gfx::Bitmap> bitmap = gfx::PngCodec::Decode(png.data(), png.size())) {
    reps.AddRepresentation(gfx::ImageRep(std::move(*bitmap), 1.0f));
  }
  *image = gfx::Image(reps);
  std::move(quit).Run();
}

v8::Local<v8::Value> GetPicture(binding::CallArguments* args) {
  // Without an application object (the plain script-runtime road) there is nothing to wait for.
  if (runtime::IsBrowserProcess() && runtime::HasApplicationObject() && !runtime::IsApplicationReady()) {
    args->ThrowErrorMessage(kClipboardImageBeforeReadyMessage);
    // The exception is already pending; an empty image fills the return value.
    return binding::Converter<gfx::Image>::ToScript(args->isolate(), gfx::Image());
  }
  const ui::ClipboardBuffer buffer = BufferFromArguments(args);
  std::optional<gfx::Image> image;
  // The answer comes as a task: the loop must run tasks even when this call is itself inside one.
  base::RunLoop loop(base::RunLoop::Type::kNestableTasksAllowed);
  Platform()->ReadImage(buffer, base::BindOnce(&OnPictureRead, &image, loop.QuitClosure()));
  loop.Run();
  return binding::Converter<gfx::Image>::ToScript(args->isolate(), image.value_or(gfx::Image()));
}

void PutPicture(binding::CallArguments* args, gfx::Image image) {
  ui::ScopedClipboardWriter writer(BufferFromArguments(args));
  // An image with no usable scale-1 bitmap puts nothing into the writer.
  if (std::optional<gfx::Bitmap> copy = OwnBitmapCopy(image)) writer.WriteImage(*copy);
}

// Exported with its writing counterpart so that scripts can call both: the read gives an empty
// string and the write drops its text.
std::u16string GetUnsupportedText() { return std::u16string(); }

void PutUnsupportedText(std::u16string /*text*/) {}

void PutFormatBytes(binding::CallArguments* args, std::string name, v8::Local<v8::Value> data) {
  // Must come before Data and Length, which require a buffer. Node's check accepts typed arrays
  // and DataViews as well as Buffers.
  if (!node::Buffer::HasInstance(data)) {
    args->ThrowErrorMessage(kNotABufferMessage);
    return;
  }
  const std::string bytes(node::Buffer::Data(data), node::Buffer::Length(data));
  ui::ScopedClipboardWriter(BufferFromArguments(args)).WriteData(base::UTF8ToUTF16(name), bytes);
}

void PutFileList(std::vector<base::FilePath> paths) {
  ui::ScopedClipboardWriter(ui::ClipboardBuffer::kCopyPaste).WriteFilenames(paths);
}

void EmptyBuffer(binding::CallArguments* args) { Platform()->Clear(BufferFromArguments(args)); }

}  // namespace

ui::ClipboardBuffer BufferFromArguments(binding::CallArguments* args) {
  std::string name;
  // The argument is only peeked at until it is known to be a string, so a value of another type
  // stays for the caller.
  if (args->next_index() >= args->Length() || !args->PeekNext()->IsString() ||
      !binding::Converter<std::string>::FromScript(args->isolate(), args->PeekNext(), &name)) {
    return ui::ClipboardBuffer::kCopyPaste;
  }
  if (!args->IsForProperty()) args->Skip();
  // The comparison is exact: "Selection" is taken as an argument but still means the standard
  // buffer.
  return name == kSelectionBufferName ? ui::ClipboardBuffer::kSelection : ui::ClipboardBuffer::kCopyPaste;
}

std::u16string HtmlFragment(const std::u16string& markup, uint32_t start, uint32_t end) {
  // Keeps substr from throwing on a start past the end, and the subtraction from the size below
  // from wrapping.
  if (start >= markup.size()) return std::u16string();
  // Start 5 and end 12 give 7 units. Start 10 and end 4 wrap to 4294967290, which the minimum
  // below cuts to what is left of the markup.
  const uint32_t length = end - start;
  return markup.substr(start, std::min<size_t>(length, markup.size() - start));
}

}  // namespace clipboard

void InitializeClipboardModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> /*module*/,
                               v8::Local<v8::Context> context, void* /*priv*/) {
  // Scripts see only the quoted names, so the C++ functions can be renamed freely. Parameters
  // convert by their C++ types; the isolate and the call arguments are supplied by the binding and
  // use up no script argument.
  binding::ModuleExports(exports, context)
      .SetMethod("availableFormats", &clipboard::ListFormats)
      .SetMethod("has", &clipboard::HasFormat)
      .SetMethod("read", &clipboard::GetFormatData)
      .SetMethod("write", &clipboard::PutMany)
      .SetMethod("readText", &clipboard::GetPlainText)
      .SetMethod("writeText", &clipboard::PutPlainText)
      .SetMethod("readRTF", &clipboard::GetRichText)
      .SetMethod("writeRTF", &clipboard::PutRichText)
      .SetMethod("readHTML", &clipboard::GetMarkup)
      .SetMethod("writeHTML", &clipboard::PutMarkup)
      .SetMethod("readBookmark", &clipboard::GetLink)
      .SetMethod("writeBookmark", &clipboard::PutLink)
      .SetMethod("readImage", &clipboard::GetPicture)
      .SetMethod("writeImage", &clipboard::PutPicture)
      .SetMethod("readFindText", &clipboard::GetUnsupportedText)
      .SetMethod("writeFindText", &clipboard::PutUnsupportedText)
      .SetMethod("readBuffer", &clipboard::GetFormatBytes)
      .SetMethod("writeBuffer", &clipboard::PutFormatBytes)
      .SetMethod("writeFilesToClipboard", &clipboard::PutFileList)
      .SetMethod("clear", &clipboard::EmptyBuffer);
}

}  // namespace api
