// Reads a PDF back for the script tests: prints one JSON line {"pages": n, "sizes": [[w, h], ...], "text": [...]}
// with each page's size in points and its text, or exits with 1 when the file is not a PDF poppler reads.
//
//   pdf_text_tool file.pdf

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-page.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

std::string JsonString(const std::string& text) {
  std::string quoted = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += static_cast<char>(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof(escaped), "\\u%04x", c);
      quoted += escaped;
    } else {
      quoted += static_cast<char>(c);
    }
  }
  return quoted + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::unique_ptr<poppler::document> document(poppler::document::load_from_file(argv[1]));
  if (!document) return 1;
  std::string sizes, texts;
  for (int i = 0; i < document->pages(); ++i) {
    std::unique_ptr<poppler::page> page(document->create_page(i));
    if (!page) return 1;
    poppler::byte_array text = page->text().to_utf8();
    const poppler::rectf box = page->page_rect();
    sizes += (i ? "," : "") + std::string("[") + std::to_string(box.width()) + "," + std::to_string(box.height()) + "]";
    texts += (i ? "," : "") + JsonString(std::string(text.begin(), text.end()));
  }
  std::printf("{\"pages\":%d,\"sizes\":[%s],\"text\":[%s]}\n", document->pages(), sizes.c_str(), texts.c_str());
  return 0;
}
