#pragma once

// Saving a page to disk as its renderer shows it now: each frame's document is written back as HTML by the
// renderer (its current tree, not the bytes loaded), then the files are written on the thread pool:
//
//   only HTML       the main frame's document at the path
//   complete HTML   the main frame's document at the path, the document of every other frame in the folder
//                   beside it (<n>.html in frame order), the frames' src attributes pointing at those files;
//                   the images, scripts and style sheets the documents load in that folder too (src, href,
//                   srcset candidates, url() in style elements and attributes, and in the style sheets saved;
//                   named after their URLs' last path part, fetched as the frames' own loads are, each once),
//                   the references of the documents and style sheets pointing at them; a file the loaders do
//                   not serve keeps its reference, and so does a data: URL
//   MHTML           one multipart/related archive at the path: the main frame's document first, then every
//                   other frame's, each with its URL as its location (quoted-printable)
//
// The files are written under temporary names beside their own and renamed once all are written: a failed or
// cancelled save leaves nothing, and an older save stays whole until the new one replaces it.
//
// The job owns itself; it answers once, on the UI thread: nullopt when the files were written, else the
// reason. A renderer that goes, or a page that goes, before every document arrived fails the job.

#include <optional>
#include <string>

#include "engine/base/files/file_path.h"
#include "engine/base/functional/callback.h"
#include "engine/content/browser/save_page_type.h"

namespace content {

class WebContentsImpl;

using SavePageCallback = base::OnceCallback<void(std::optional<std::string> error)>;

// `folder` is where complete HTML puts the other frames' documents. The answer is what cancels the job (its
// callback then hears the reason at once and nothing is written); null when the job could not start.
base::OnceClosure StartSavePageJob(WebContentsImpl* page, const base::FilePath& main_file, const base::FilePath& folder,
                                   SavePageType type, SavePageCallback callback);

// The archive of `documents` (URL, HTML) as MHTML, the first one the archive's main document.
std::string BuildMhtmlArchive(const std::vector<std::pair<std::string, std::string>>& documents,
                              const std::u16string& title, const std::string& boundary);

}  // namespace content
