/*
 * Keeps each clipboard buffer as a JSON dictionary on disk, from format name to base64 data. The
 * read methods go through ReadBuffer, which loads and decodes the whole file on each call, so two
 * reads in a row may see different contents if a write lands between them. ScopedClipboardWriter
 * gathers formats in memory and hands them to WriteBuffer once, in its destructor. The writer and
 * the readers share only the file and the format names.
 */
#include "engine/ui/clipboard/clipboard.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <utility>

#include "engine/base/files/file_util.h"
#include "engine/base/functional/bind.h"
#include "engine/base/strings/base64.h"
#include "engine/base/strings/utf_string_conversions.h"
#include "engine/base/task/task_runner.h"
#include "engine/base/values/json_reader.h"
#include "engine/base/values/json_writer.h"
#include "engine/base/values/values.h"
#include "engine/ui/clipboard/clipboard_internal.h"
#include "engine/ui/gfx/png_codec.h"

namespace ui {
namespace internal {

// Counts successful writes of a buffer file, including those made by Clear.
std::atomic<int> g_commit_count{0};
// While this is set, ReadImage puts its answers in HeldImageAnswers instead of posting them.
std::atomic<bool> g_hold_image_answers{false};

// Allocated once and not deleted, so no destructor runs on pending callbacks at process exit.
std::vector<base::OnceClosure>& HeldImageAnswers() {
  static auto* answers = new std::vector<base::OnceClosure>();
  return *answers;
}

base::FilePath BufferFile(ClipboardBuffer buffer) {
  return Clipboard::Folder().Append(buffer == ClipboardBuffer::kSelection ? "selection.json" : "clipboard.json");
}

// A missing file, text that is not JSON, or JSON that is not a dictionary reads as an empty
// buffer. Within a dictionary, an entry that is not a string of valid base64 is dropped and the
// others are kept.
std::map<std::string, std::string> ReadBuffer(ClipboardBuffer buffer) {
  std::map<std::string, std::string> formats;
  std::string json;
  if (!base::ReadFileToString(BufferFile(buffer), &json)) return formats;
  std::optional<base::Value> value = base::JSONReader::Read(json);
  if (!value || !value->is_dict()) return formats;
  for (const auto [name, data] : value->GetDict()) {
    std::string bytes;
    if (data.is_string() && base::Base64Decode(data.GetString(), &bytes)) formats[std::string(name)] = bytes;
  }
  return formats;
}

bool WriteBuffer(ClipboardBuffer buffer, const std::map<std::string, std::string>& formats) {
  const base::FilePath folder = Clipboard::Folder();
  if (!base::DirectoryExists(folder)) {
    if (!base::CreateDirectory(folder)) return false;
    chmod(folder.value().c_str(), 0700);
  }
  base::Value::Dict dict;
  // Formats such as PNG hold arbitrary bytes, which a JSON string cannot carry; base64 makes them
  // plain ASCII.
  for (const auto& [name, data] : formats) dict.Set(name, base::Base64Encode(data));
  std::string json;
  if (!base::JSONWriter::Write(base::Value(std::move(dict)), &json)) return false;
  if (!base::WriteFileAtomically(BufferFile(buffer), json)) return false;
  ++g_commit_count;
  return true;
}

}  // namespace internal

namespace {

// A missing format and one stored with empty data both give an empty string; IsFormatAvailable
// tells them apart.
std::string Format(ClipboardBuffer buffer, const std::string& name) {
  auto formats = internal::ReadBuffer(buffer);
  auto it = formats.find(name);
  return it == formats.end() ? std::string() : it->second;
}

// Works on bytes, so a multi-byte UTF-8 character becomes several escapes, and keeps "/" so that
// the path's structure survives: "/a b" gives "/a%20b".
std::string PercentEncodePath(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  // The byte must be unsigned: as a negative char, a value of 0x80 or more would make c >> 4 a
  // negative index into kHex.
  for (unsigned char c : path) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
        std::string_view("/-_.~").find(static_cast<char>(c)) != std::string_view::npos) {
      encoded.push_back(static_cast<char>(c));
    } else {
      encoded.push_back('%');
      encoded.push_back(kHex[c >> 4]);
      encoded.push_back(kHex[c & 15]);
    }
  }
  return encoded;
}

}  // namespace

// static
Clipboard* Clipboard::Get() {
  static Clipboard clipboard;
  return &clipboard;
}

// static
base::FilePath Clipboard::Folder() {
  const char* runtime_dir = getenv("XDG_RUNTIME_DIR");
  // An unset, empty or relative value falls through to the temporary directory, which users may
  // share; the user id in the folder name keeps their clipboards apart.
  if (runtime_dir && runtime_dir[0] == '/') return base::FilePath(runtime_dir).Append("kestrane-clipboard");
  base::FilePath temp;
  base::GetTempDir(&temp);
  return temp.Append("kestrane-clipboard-" + std::to_string(getuid()));
}

std::vector<std::u16string> Clipboard::ReadAvailableTypes(ClipboardBuffer buffer) const {
  std::vector<std::u16string> types;
  for (const auto& [name, data] : internal::ReadBuffer(buffer)) types.push_back(base::UTF8ToUTF16(name));
  return types;
}

bool Clipboard::IsFormatAvailable(const std::string& format, ClipboardBuffer buffer) const {
  return internal::ReadBuffer(buffer).count(format) > 0;
}

void Clipboard::ReadText(ClipboardBuffer buffer, std::u16string* text) const {
  *text = base::UTF8ToUTF16(Format(buffer, kMimeTypeText));
}

void Clipboard::ReadAsciiText(ClipboardBuffer buffer, std::string* text) const {
  *text = Format(buffer, kMimeTypeText);
}

void Clipboard::ReadHTML(ClipboardBuffer buffer, std::u16string* markup, std::string* source_url,
                         uint32_t* fragment_start, uint32_t* fragment_end) const {
  *markup = base::UTF8ToUTF16(Format(buffer, kMimeTypeHtml));
  // WriteHTML does not store its source URL, so there is none to return.
  source_url->clear();
  *fragment_start = 0;
  *fragment_end = static_cast<uint32_t>(markup->size());
}

void Clipboard::ReadRTF(ClipboardBuffer buffer, std::string* rtf) const { *rtf = Format(buffer, kMimeTypeRtf); }

void Clipboard::ReadImage(ClipboardBuffer buffer, base::OnceCallback<void(std::vector<uint8_t>)> callback) const {
  const std::string png = Format(buffer, kMimeTypePng);
  // The image bytes are bound now, so a write made before the task runs does not change the
  // answer.
  base::OnceClosure answer = base::BindOnce(std::move(callback), std::vector<uint8_t>(png.begin(), png.end()));
  if (internal::g_hold_image_answers) {
    internal::HeldImageAnswers().push_back(std::move(answer));
    return;
  }
  // Posted even though the data is at hand, so the callback does not run inside the caller's
  // ReadImage call.
  base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(std::move(answer));
}

void Clipboard::ReadBookmark(std::u16string* title, std::string* url) const {
  const std::string bookmark = Format(ClipboardBuffer::kCopyPaste, kMimeTypeBookmark);
  // The first newline separates title from URL, as WriteBookmark joins them. Without one,
  // substr(0, npos) makes the whole text the title and the URL is empty.
  const size_t newline = bookmark.find('\n');
  *title = base::UTF8ToUTF16(bookmark.substr(0, newline));
  *url = newline == std::string::npos ? std::string() : bookmark.substr(newline + 1);
}

void Clipboard::ReadData(const std::string& format, std::string* data) const {
  *data = Format(ClipboardBuffer::kCopyPaste, format);
}

std::map<std::string, std::string> Clipboard::ReadCustomFormatTable(ClipboardBuffer buffer) const {
  std::map<std::string, std::string> table;
  const std::string prefix = kCustomFormatPrefix;
  for (const auto& [name, data] : internal::ReadBuffer(buffer)) {
    // The value keeps the full name, which is what ReadData expects as its format. The bookmark
    // format does not start with this prefix and is not listed.
    if (name.starts_with(prefix)) table[name.substr(prefix.size())] = name;
  }
  return table;
}

// Writes an empty dictionary instead of deleting the file; readers then find no formats.
void Clipboard::Clear(ClipboardBuffer buffer) { internal::WriteBuffer(buffer, {}); }

ScopedClipboardWriter::ScopedClipboardWriter(ClipboardBuffer buffer) : buffer_(buffer) {}

ScopedClipboardWriter::~ScopedClipboardWriter() {
  // The map replaces the whole file, so formats from an earlier commit that were not written again
  // are gone. Writing one format twice keeps the later data.
  if (!formats_.empty()) internal::WriteBuffer(buffer_, formats_);
}

void ScopedClipboardWriter::WriteText(const std::u16string& text) { formats_[kMimeTypeText] = base::UTF16ToUTF8(text); }

void ScopedClipboardWriter::WriteHTML(const std::u16string& markup, const std::string& /*source_url*/) {
  formats_[kMimeTypeHtml] = base::UTF16ToUTF8(markup);
}

void ScopedClipboardWriter::WriteRTF(const std::string& rtf) { formats_[kMimeTypeRtf] = rtf; }

void ScopedClipboardWriter::WriteBookmark(const std::u16string& title, const std::string& url) {
  formats_[kMimeTypeBookmark] = base::UTF16ToUTF8(title) + "\n" + url;
}

void ScopedClipboardWriter::WriteImage(const gfx::Bitmap& bitmap) {
  std::optional<std::vector<uint8_t>> png = gfx::PngCodec::Encode(bitmap);
  // A bitmap that cannot be encoded adds no format; if nothing else was written, the destructor
  // then leaves the buffer alone.
  if (png) formats_[kMimeTypePng] = std::string(png->begin(), png->end());
}

void ScopedClipboardWriter::WriteData(const std::u16string& name, const std::string& data) {
  formats_[kCustomFormatPrefix + base::UTF16ToUTF8(name)] = data;
}

void ScopedClipboardWriter::WriteFilenames(const std::vector<base::FilePath>& paths) {
  std::string list;
  for (const base::FilePath& path : paths) list += "file://" + PercentEncodePath(path.value()) + "\r\n";
  formats_[kMimeTypeUriList] = list;
}

}  // namespace ui
