#include "engine/content/browser/save_page_job.h"

#include <atomic>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "engine/base/files/file_util.h"
#include "engine/base/functional/bind.h"
#include "engine/base/rand_util.h"
#include "engine/base/strings/utf_string_conversions.h"
#include "engine/base/task/task_runner.h"
#include "engine/base/task/thread_pool.h"
#include "engine/content/browser/download/download_item.h"
#include "engine/content/browser/render_frame_host_impl.h"
#include "engine/content/browser/web_contents_impl.h"
#include "engine/net/net_errors.h"
#include "engine/renderer/css/style_urls.h"

namespace content {
namespace {

constexpr char kCancelledReason[] = "the save was cancelled";

// One frame to save: where its document comes from and where it goes.
struct SavedFrame {
  int routing_id = 0;
  GlobalRenderFrameHostId id;
  std::string url;
  int parent = -1;
  std::string html;
  bool arrived = false;
  // The files its document loads besides itself (complete HTML only).
  std::vector<std::string> resources;
  bool listed = false;
};

// A file of the page besides its documents (complete HTML): what the first frame that names it fetched.
struct SavedResource {
  std::string url;
  // Its file in the folder.
  std::string name;
  size_t frame = 0;
  std::vector<uint8_t> bytes;
  bool fetched = false;
  bool answered = false;
  // Served as CSS: its url() references are saved too, and point into the folder.
  bool style_sheet = false;
};

// The longest name a saved file takes from its URL.
constexpr size_t kResourceNameLimit = 64;

// A file name for `url` in the folder, none of `taken`: the last part of its path (at most 64 characters of
// it) with anything but letters, digits, '.', '-' and '_' written as '_', prefixed with a number when that
// name is taken.
std::string ResourceFileName(const net::Url& url, const std::set<std::string>& taken) {
  std::string path = url.path();
  std::string base = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
  if (base.size() > kResourceNameLimit) base.resize(kResourceNameLimit);
  for (char& c : base) {
    const bool plain =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
    if (!plain) c = '_';
  }
  if (base.empty() || base == "." || base == "..") base = "resource";
  std::string name = base;
  for (int n = 1; taken.count(name); ++n) name = std::to_string(n) + "_" + base;
  return name;
}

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
  SavePageType type() const { return type_; }

  // How the document of frame `from` refers to the file `name` of the folder.
  std::string LinkFrom(int from, const std::string& name) const {
    return from == 0 ? folder_.BaseName().value() + "/" + name : name;
  }

  // Frame `index` named the files its document loads. Once every frame has, the files are fetched; then the
  // documents are asked for.
  void OnResources(std::shared_ptr<SavePageJob> self, base::WeakPtr<WebContentsImpl> page, size_t index,
                   std::vector<std::string> urls) {
    frames_[index].resources = std::move(urls);
    frames_[index].listed = true;
    for (const SavedFrame& frame : frames_) {
      if (!frame.listed) return;
    }
    for (size_t i = 1; i < frames_.size(); ++i) taken_names_.insert(std::to_string(i) + ".html");
    for (size_t i = 0; i < frames_.size(); ++i) {
      for (const std::string& url : frames_[i].resources) AddResource(url, i);
    }
    if (!page) return;
    if (resources_.empty()) return SerializeDocuments(std::move(self), page.get());
    FetchResources(self, page, 0);
  }

  // Asks the renderer for every frame's document, its frames' and files' references pointing into the folder
  // (complete HTML); the other formats keep the documents as they are (an archive finds its parts by their
  // URLs).
  void SerializeDocuments(std::shared_ptr<SavePageJob> self, WebContentsImpl* page) {
    RenderProcessHost* process = page->GetPrimaryMainFrameProcess();
    RendererControl* renderer = process && !process->HasExited() ? process->renderer() : nullptr;
    // Without its renderer the job goes, and fails.
    if (!renderer) return;
    for (size_t index = 0; index < frames_.size(); ++index) {
      std::vector<std::string> link_urls;
      std::vector<std::string> local_links;
      if (type_ == SavePageType::kAsCompleteHtml) {
        for (size_t child = 1; child < frames_.size(); ++child) {
          if (frames_[child].parent != static_cast<int>(index)) continue;
          link_urls.push_back(frames_[child].url);
          local_links.push_back(LinkFrom(static_cast<int>(index), std::to_string(child) + ".html"));
        }
        for (const SavedResource& resource : resources_) {
          if (!resource.fetched) continue;
          link_urls.push_back(resource.url);
          local_links.push_back(LinkFrom(static_cast<int>(index), resource.name));
        }
      }
      renderer->SerializeDocument(frames_[index].routing_id, std::move(link_urls), std::move(local_links),
                                  base::BindOnce(&SavePageJob::OnDocument, base::Unretained(this), self, index));
    }
  }

  void OnDocument(std::shared_ptr<SavePageJob> self, size_t index, std::string html) {
    frames_[index].html = std::move(html);
    frames_[index].arrived = true;
    for (const SavedFrame& frame : frames_) {
      if (!frame.arrived) return;
    }
    if (cancelled_->load()) return;
    base::ThreadPool::CreateSequencedTaskRunner({base::MayBlock()})
        ->PostTaskAndReplyWithResult(base::BindOnce(&SavePageJob::WriteFiles, main_file_, folder_, type_, title_,
                                                    std::move(frames_), std::move(resources_), cancelled_),
                                     base::BindOnce(&SavePageJob::Finish, std::move(self)));
  }

 private:
  // Adds `url`, a file that frame `frame` loads, unless it is known already or a data URL, which is its own
  // content: the document keeps it.
  void AddResource(const std::string& url, size_t frame) {
    if (net::Url(url).SchemeIs("data")) return;
    for (const SavedResource& resource : resources_) {
      if (resource.url == url) return;
    }
    const std::string name = ResourceFileName(net::Url(url), taken_names_);
    taken_names_.insert(name);
    resources_.push_back({url, name, frame, {}, false, false, false});
  }

  // Fetches the resources from `first` on, each through its frame's loaders.
  void FetchResources(const std::shared_ptr<SavePageJob>& self, const base::WeakPtr<WebContentsImpl>& page,
                      size_t first) {
    // An answer may come at once, and add resources of its own: the count is taken before.
    const size_t end = resources_.size();
    for (size_t r = first; r < end; ++r) {
      auto* frame = static_cast<RenderFrameHostImpl*>(RenderFrameHost::FromID(frames_[resources_[r].frame].id));
      auto answer = base::BindOnce(&SavePageJob::OnResourceFetched, base::Unretained(this), self, page, r);
      if (!frame || !page) {
        std::move(answer).Run(net::ERR_ABORTED, std::string(), {});
        continue;
      }
      page->OnLoadSubresource(frame, net::Url(resources_[r].url), UrlLoaderFactoryType::kDocumentSubResource,
                              std::move(answer));
    }
  }

  // A file the loaders could not serve keeps its reference as it was, and is not saved. A style sheet's own
  // references are fetched next.
  void OnResourceFetched(std::shared_ptr<SavePageJob> self, base::WeakPtr<WebContentsImpl> page, size_t index,
                         int32_t net_error, std::string mime_type, std::vector<uint8_t> bytes) {
    resources_[index].answered = true;
    resources_[index].fetched = net_error == net::OK;
    if (resources_[index].fetched) {
      resources_[index].bytes = std::move(bytes);
      resources_[index].style_sheet = IsStyleSheetType(mime_type);
    }
    if (resources_[index].style_sheet) {
      const size_t known = resources_.size();
      const net::Url sheet(resources_[index].url);
      const std::vector<uint8_t>& text = resources_[index].bytes;
      for (const css::UrlReference& reference :
           css::FindUrlReferences(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()))) {
        // A fragment alone names an element of the sheet's document, no file.
        if (reference.url[0] == '#') continue;
        const net::Url resolved = sheet.Resolve(reference.url);
        if (resolved.is_valid()) AddResource(resolved.spec(), resources_[index].frame);
      }
      if (resources_.size() > known) FetchResources(self, page, known);
    }
    for (const SavedResource& other : resources_) {
      if (!other.answered) return;
    }
    if (!page || documents_asked_) return;
    documents_asked_ = true;
    RewriteStyleSheets();
    SerializeDocuments(std::move(self), page.get());
  }

  static bool IsStyleSheetType(std::string_view mime_type) {
    std::string type(mime_type.substr(0, mime_type.find(';')));
    while (!type.empty() && type.back() == ' ') type.pop_back();
    for (char& c : type) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return type == "text/css";
  }

  // Points the saved style sheets' references at the files saved beside them.
  void RewriteStyleSheets() {
    for (SavedResource& sheet : resources_) {
      if (!sheet.style_sheet) continue;
      const net::Url base(sheet.url);
      auto local_name = [&](std::string_view reference) -> std::optional<std::string> {
        const net::Url resolved = base.Resolve(std::string(reference));
        if (!resolved.is_valid()) return std::nullopt;
        for (const SavedResource& resource : resources_) {
          if (resource.fetched && resource.url == resolved.spec()) return resource.name;
        }
        return std::nullopt;
      };
      const std::string text = css::ReplaceUrlReferences(
          std::string_view(reinterpret_cast<const char*>(sheet.bytes.data()), sheet.bytes.size()), local_name);
      sheet.bytes.assign(text.begin(), text.end());
    }
  }

  // Writes the files under temporary names beside their own (the page's and its folder's with
  // DownloadItem::kIntermediateSuffix) and gives them their names only once all are written, so that a failed or
  // cancelled save leaves nothing and an older save stays whole until it is replaced.
  static std::optional<std::string> WriteFiles(base::FilePath main_file, base::FilePath folder, SavePageType type,
                                               std::u16string title, std::vector<SavedFrame> frames,
                                               std::vector<SavedResource> resources,
                                               std::shared_ptr<std::atomic<bool>> cancelled) {
    const base::FilePath temporary_main = DownloadItem::IntermediatePathFor(main_file);
    const base::FilePath temporary_folder = DownloadItem::IntermediatePathFor(folder);
    bool uses_folder = false;
    std::optional<std::string> error =
        WriteTemporaryFiles(temporary_main, temporary_folder, type, title, frames, resources, &uses_folder);
    if (!error && cancelled->load()) error = kCancelledReason;
    if (!error && uses_folder) {
      base::DeletePathRecursively(folder);
      if (!base::Move(temporary_folder, folder)) error = "cannot make " + folder.value();
    }
    if (!error && !base::Move(temporary_main, main_file)) error = "cannot write " + main_file.value();
    if (error) {
      base::DeleteFile(temporary_main);
      base::DeletePathRecursively(temporary_folder);
    }
    return error;
  }

  static std::optional<std::string> WriteTemporaryFiles(const base::FilePath& main_file, const base::FilePath& folder,
                                                        SavePageType type, const std::u16string& title,
                                                        const std::vector<SavedFrame>& frames,
                                                        const std::vector<SavedResource>& resources,
                                                        bool* uses_folder) {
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
    if (type != SavePageType::kAsCompleteHtml) return std::nullopt;
    bool any_resource = false;
    for (const SavedResource& resource : resources) any_resource = any_resource || resource.fetched;
    if (frames.size() == 1 && !any_resource) return std::nullopt;
    *uses_folder = true;
    base::DeletePathRecursively(folder);
    if (!base::CreateDirectory(folder)) return "cannot make " + folder.value();
    for (size_t i = 1; i < frames.size(); ++i) {
      const base::FilePath file = folder.Append(std::to_string(i) + ".html");
      if (!base::WriteFile(file, frames[i].html)) return "cannot write " + file.value();
    }
    for (const SavedResource& resource : resources) {
      if (!resource.fetched) continue;
      const base::FilePath file = folder.Append(resource.name);
      if (!base::WriteFile(file, std::string(resource.bytes.begin(), resource.bytes.end()))) {
        return "cannot write " + file.value();
      }
    }
    return std::nullopt;
  }

  static void Finish(std::shared_ptr<SavePageJob> self, std::optional<std::string> error) {
    if (self->callback_) std::move(self->callback_).Run(std::move(error));
  }

 public:
  // Ends the job now: nothing is written, the callback hears the reason.
  void Cancel() {
    cancelled_->store(true);
    if (callback_) std::move(callback_).Run(std::optional<std::string>(kCancelledReason));
  }

 private:
  const base::FilePath main_file_;
  const base::FilePath folder_;
  const SavePageType type_;
  const std::u16string title_;
  SavePageCallback callback_;
  std::vector<SavedFrame> frames_;
  std::vector<SavedResource> resources_;
  // The names of the folder's files so far.
  std::set<std::string> taken_names_;
  bool documents_asked_ = false;
  // Read by the file writing too.
  const std::shared_ptr<std::atomic<bool>> cancelled_ = std::make_shared<std::atomic<bool>>(false);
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

base::OnceClosure StartSavePageJob(WebContentsImpl* page, const base::FilePath& main_file, const base::FilePath& folder,
                                   SavePageType type, SavePageCallback callback) {
  RenderProcessHost* process = page->GetPrimaryMainFrameProcess();
  RendererControl* renderer = process && !process->HasExited() ? process->renderer() : nullptr;
  RenderFrameHostImpl* main_frame = static_cast<RenderFrameHostImpl*>(page->GetPrimaryMainFrame());
  if (!renderer || !main_frame->IsRenderFrameLive()) {
    std::move(callback).Run("the page has no document to save");
    return base::OnceClosure();
  }
  auto job = std::make_shared<SavePageJob>(main_file, folder, type, page->GetTitle(), std::move(callback));
  base::OnceClosure cancel = base::BindOnce(
      [](std::weak_ptr<SavePageJob> job) {
        if (std::shared_ptr<SavePageJob> alive = job.lock()) alive->Cancel();
      },
      std::weak_ptr<SavePageJob>(job));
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
    job->frames().push_back({frame->GetRoutingID(),
                             frame->GetGlobalId(),
                             frame->GetLastCommittedURL().spec(),
                             parent,
                             {},
                             false,
                             {},
                             false});
  }
  if (type != SavePageType::kAsCompleteHtml) {
    job->SerializeDocuments(job, page);
    return cancel;
  }
  // Complete HTML saves the files the documents load too: first every frame names them.
  for (size_t index = 0; index < job->frames().size(); ++index) {
    SavePageJob* raw = job.get();
    renderer->ListDocumentResources(
        job->frames()[index].routing_id,
        base::BindOnce(&SavePageJob::OnResources, base::Unretained(raw), job, page->GetWeakPtr(), index));
  }
  return cancel;
}

}  // namespace content
