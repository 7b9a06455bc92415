#include "engine/content/browser/save_page_job.h"

#include <memory>
#include <utility>
#include <vector>

#include "engine/base/files/file_util.h"
#include "engine/base/functional/bind.h"
#include "engine/base/rand_util.h"
#include "engine/base/strings/utf_string_conversions.h"
#include "engine/base/task/task_runner.h"
#include "engine/base/task/thread_pool.h"
#include "engine/content/browser/render_frame_host_impl.h"
#include "engine/content/browser/web_contents_impl.h"

namespace content {
namespace {

// One frame to save: where its document comes from and where it goes.
struct SavedFrame {
  int routing_id = 0;
  std::string url;
  int parent = -1;
  std::string html;
  bool arrived = false;
};

// Quoted-printable (RFC 2045) with CRLF line ends and lines of at most 76 characters.
std::string QuotedPrintable(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  size_t line = 0;
  auto put = [&](std::string_view piece) {
    if (line + piece.size() > 75) {
      out += "=\r\n";
      line = 0;
    }
    out += piece;
    line += piece.size();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      out += "\r\n";
      line = 0;
      continue;
    }
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    const bool trailing_space = (c == ' ' || c == '\t') && (i + 1 == text.size() || text[i + 1] == '\n');
    if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !trailing_space)) {
      put(std::string_view(reinterpret_cast<const char*>(&text[i]), 1));
    } else {
      const char escaped[3] = {'=', kHex[c >> 4], kHex[c & 15]};
      put(std::string_view(escaped, 3));
    }
  }
  return out;
}

class SavePageJob {
 public:
  SavePageJob(base::FilePath main_file, base::FilePath folder, SavePageType type, std::u16string title,
              SavePageCallback callback)
      : main_file_(std::move(main_file)),
        folder_(std::move(folder)),
        type_(type),
        title_(std::move(title)),
        callback_(std::move(callback)) {}
  // A job that ends before its files were written fails: its callback runs from a task.
  ~SavePageJob() {
    if (!callback_) return;
    base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(
        base::BindOnce(std::move(callback_), std::optional<std::string>("the page's renderer went")));
  }

  std::vector<SavedFrame>& frames() { return frames_; }

  // The local name of frame `index` as the document of its parent refers to it.
  std::string LinkFrom(int parent, size_t index) const {
    const std::string name = std::to_string(index) + ".html";
    return parent == 0 ? folder_.BaseName().value() + "/" + name : name;
  }

  void OnDocument(std::shared_ptr<SavePageJob> self, size_t index, std::string html) {
    frames_[index].html = std::move(html);
    frames_[index].arrived = true;
    for (const SavedFrame& frame : frames_) {
      if (!frame.arrived) return;
    }
    base::ThreadPool::CreateSequencedTaskRunner({base::MayBlock()})
        ->PostTaskAndReplyWithResult(
            base::BindOnce(&SavePageJob::WriteFiles, main_file_, folder_, type_, title_, std::move(frames_)),
            base::BindOnce(&SavePageJob::Finish, std::move(self)));
  }

 private:
  static std::optional<std::string> WriteFiles(base::FilePath main_file, base::FilePath folder, SavePageType type,
                                               std::u16string title, std::vector<SavedFrame> frames) {
    if (type == SavePageType::kAsMhtml) {
      std::vector<std::pair<std::string, std::string>> documents;
      for (const SavedFrame& frame : frames) documents.emplace_back(frame.url, frame.html);
      std::string boundary = "----KestraneArchiveBoundary-";
      for (int i = 0; i < 2; ++i) boundary += std::to_string(base::RandUint64() % 1000000000);
      if (!base::WriteFile(main_file, BuildMhtmlArchive(documents, title, boundary))) {
        return "cannot write " + main_file.value();
      }
      return std::nullopt;
    }
    if (!base::WriteFile(main_file, frames[0].html)) return "cannot write " + main_file.value();
    if (type != SavePageType::kAsCompleteHtml || frames.size() == 1) return std::nullopt;
    if (!base::DirectoryExists(folder) && !base::CreateDirectory(folder)) return "cannot make " + folder.value();
    for (size_t i = 1; i < frames.size(); ++i) {
      const base::FilePath file = folder.Append(std::to_string(i) + ".html");
      if (!base::WriteFile(file, frames[i].html)) return "cannot write " + file.value();
    }
    return std::nullopt;
  }

  static void Finish(std::shared_ptr<SavePageJob> self, std::optional<std::string> error) {
    std::move(self->callback_).Run(std::move(error));
  }

  const base::FilePath main_file_;
  const base::FilePath folder_;
  const SavePageType type_;
  const std::u16string title_;
  SavePageCallback callback_;
  std::vector<SavedFrame> frames_;
};

}  // namespace

std::string BuildMhtmlArchive(const std::vector<std::pair<std::string, std::string>>& documents,
                              const std::u16string& title, const std::string& boundary) {
  std::string out = "From: <Saved by Kestrane>\r\n";
  if (!documents.empty()) out += "Snapshot-Content-Location: " + documents[0].first + "\r\n";
  // A header holds printable ASCII only.
  std::string subject = base::UTF16ToUTF8(title);
  for (char& c : subject) {
    if (c < 32 || c > 126) c = '?';
  }
  out += "Subject: " + subject + "\r\n";
  out += "MIME-Version: 1.0\r\n";
  out += "Content-Type: multipart/related;\r\n\ttype=\"text/html\";\r\n\tboundary=\"" + boundary + "\"\r\n\r\n";
  for (const auto& [url, html] : documents) {
    out += "--" + boundary + "\r\n";
    out += "Content-Type: text/html\r\n";
    out += "Content-Transfer-Encoding: quoted-printable\r\n";
    out += "Content-Location: " + url + "\r\n\r\n";
    out += QuotedPrintable(html) + "\r\n\r\n";
  }
  out += "--" + boundary + "--\r\n";
  return out;
}

void StartSavePageJob(WebContentsImpl* page, const base::FilePath& main_file, const base::FilePath& folder,
                      SavePageType type, SavePageCallback callback) {
  RenderProcessHost* process = page->GetPrimaryMainFrameProcess();
  RendererControl* renderer = process && !process->HasExited() ? process->renderer() : nullptr;
  RenderFrameHostImpl* main_frame = static_cast<RenderFrameHostImpl*>(page->GetPrimaryMainFrame());
  if (!renderer || !main_frame->IsRenderFrameLive()) {
    std::move(callback).Run("the page has no document to save");
    return;
  }
  auto job = std::make_shared<SavePageJob>(main_file, folder, type, page->GetTitle(), std::move(callback));
  // The frames in pre-order, each with the index of its parent.
  std::vector<FrameTreeNode*> nodes;
  for (FrameTreeNode* node = page->root(); node; node = node->NextInPreOrder(page->root())) {
    RenderFrameHostImpl* frame = node->current_frame_host();
    if (!frame->IsRenderFrameLive()) continue;
    int parent = -1;
    for (size_t i = 0; i < nodes.size(); ++i) {
      if (nodes[i] == node->parent()) parent = static_cast<int>(i);
    }
    // A frame whose parent is not saved is not saved either.
    if (!nodes.empty() && parent < 0) continue;
    nodes.push_back(node);
    job->frames().push_back({frame->GetRoutingID(), frame->GetLastCommittedURL().spec(), parent, {}, false});
  }
  for (size_t index = 0; index < nodes.size(); ++index) {
    std::vector<std::string> link_urls;
    std::vector<std::string> local_links;
    // Complete HTML points each frame's iframes at their files; the other formats keep the documents as they
    // are (an archive finds its parts by their URLs).
    if (type == SavePageType::kAsCompleteHtml) {
      for (size_t child = 1; child < job->frames().size(); ++child) {
        if (job->frames()[child].parent != static_cast<int>(index)) continue;
        link_urls.push_back(job->frames()[child].url);
        local_links.push_back(job->LinkFrom(static_cast<int>(index), child));
      }
    }
    SavePageJob* raw = job.get();
    renderer->SerializeDocument(job->frames()[index].routing_id, std::move(link_urls), std::move(local_links),
                                base::BindOnce(&SavePageJob::OnDocument, base::Unretained(raw), job, index));
  }
}

}  // namespace content
