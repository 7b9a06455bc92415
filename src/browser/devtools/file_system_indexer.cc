/*
 * Lists the files below a folder on a worker sequence and sends the results back to the sequence
 * that asked. IndexPath makes a Job and captures the caller's task runner, then Index walks the
 * folder and posts the total, one step per file and the end, in that order. The Job's flag is the
 * state both sides share: the worker reads it between files, and each posted reply reads it before
 * running. Searching uses the same walk without exclusions and takes no Job. Both kinds of request
 * share one sequence, so they run one after another.
 */
#include "src/browser/devtools/file_system_indexer.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "engine/base/files/file_util.h"
#include "engine/base/functional/bind.h"
#include "engine/base/task/thread_pool.h"

namespace browser {

namespace {

// The files below `folder`, in path order, leaving out every folder of `excluded` (and what is below it).
std::vector<std::string> ListFiles(const base::FilePath& folder, const std::vector<base::FilePath>& excluded) {
  std::vector<std::string> files;
  std::error_code error;
  // The error_code form reports failure without throwing: a folder that can't be opened gives an
  // empty list, and a failed step ends the walk with the files found so far.
  std::filesystem::recursive_directory_iterator walk(folder.value(), error), end;
  for (; !error && walk != end; walk.increment(error)) {
    const std::string path = walk->path().string();
    const bool left_out = std::any_of(excluded.begin(), excluded.end(), [&](const base::FilePath& skip) {
      // The added slash keeps siblings apart: with "/a/b" excluded, "/a/b/x" is left out but
      // "/a/bc" stays.
      return path == skip.value() || path.rfind(skip.value() + "/", 0) == 0;
    });
    if (left_out) {
      // Saves walking an excluded tree; the prefix test above would drop its files anyway.
      if (walk->is_directory(error)) walk.disable_recursion_pending();
      continue;
    }
    if (walk->is_regular_file(error)) files.push_back(path);
  }
  std::sort(files.begin(), files.end());
  return files;
}

void Index(scoped_refptr<FileSystemIndexer::Job> job, scoped_refptr<base::SequencedTaskRunner> reply_runner,
           base::FilePath folder, std::vector<base::FilePath> excluded, base::RepeatingCallback<void(int)> total_work,
           base::RepeatingCallback<void(int)> worked, base::OnceClosure done) {
  // The flag is read when the reply runs, not when it is posted, so a Stop made on the reply
  // sequence also silences replies already queued there.
  auto unless_stopped = [job](base::OnceClosure task) {
    return base::BindOnce(
        [](scoped_refptr<FileSystemIndexer::Job> job, base::OnceClosure task) {
          if (!job->stopped()) std::move(task).Run();
        },
        job, std::move(task));
  };
  const std::vector<std::string> files = ListFiles(folder, excluded);
  // Posted ahead of the steps, so the caller knows the total first: three files give 3, then 1
  // three times, then done; an empty folder gives 0, then done.
  reply_runner->PostTask(unless_stopped(base::BindOnce(total_work, static_cast<int>(files.size()))));
  for (size_t i = 0; i < files.size() && !job->stopped(); ++i) {
    reply_runner->PostTask(unless_stopped(base::BindOnce(worked, 1)));
  }
  reply_runner->PostTask(unless_stopped(std::move(done)));
}

std::vector<std::string> Search(const base::FilePath& folder, const std::string& query) {
  std::vector<std::string> found;
  for (const std::string& file : ListFiles(folder, {})) {
    std::string content;
    // A file that can't be read is skipped; the match is on exact bytes, so case counts.
    if (base::ReadFileToString(base::FilePath(file), &content) && content.find(query) != std::string::npos) {
      found.push_back(file);
    }
  }
  return found;
}

}  // namespace

FileSystemIndexer::FileSystemIndexer() : walker_(base::ThreadPool::CreateSequencedTaskRunner({base::MayBlock()})) {}

FileSystemIndexer::~FileSystemIndexer() = default;

scoped_refptr<FileSystemIndexer::Job> FileSystemIndexer::IndexPath(const base::FilePath& folder,
                                                                   std::vector<base::FilePath> excluded,
                                                                   base::RepeatingCallback<void(int)> total_work,
                                                                   base::RepeatingCallback<void(int)> worked,
                                                                   base::OnceClosure done) {
  auto job = base::MakeRefCounted<Job>();
  // The reply runner must be taken here, on the caller's sequence; inside Index the current one
  // would be the worker's.
  walker_->PostTask(base::BindOnce(&Index, job, base::SequencedTaskRunner::CurrentDefaultHandle::Get(), folder,
                                   std::move(excluded), std::move(total_work), std::move(worked), std::move(done)));
  return job;
}

void FileSystemIndexer::SearchInPath(const base::FilePath& folder, const std::string& query,
                                     base::OnceCallback<void(std::vector<std::string>)> callback) {
  walker_->PostTaskAndReplyWithResult(base::BindOnce(&Search, folder, query), std::move(callback));
}

}  // namespace browser
