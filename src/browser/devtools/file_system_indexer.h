#pragma once

// Walks the front end's folders on a worker sequence: indexing (the files below a folder, leaving out excluded
// folders, with the total and the progress told as it goes) and searching (the files whose text holds a query).
// Every answer comes back on the caller's sequence; a job told to stop answers nothing more.
//
//   scoped_refptr<FileSystemIndexer> indexer = base::MakeRefCounted<FileSystemIndexer>();
//   scoped_refptr<FileSystemIndexer::Job> job = indexer->IndexPath(folder, {excluded}, total, worked, done);
//   job->Stop();

#include <atomic>
#include <string>
#include <vector>

#include "engine/base/files/file_path.h"
#include "engine/base/functional/callback.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/base/task/task_runner.h"

namespace browser {

class FileSystemIndexer : public base::RefCountedThreadSafe<FileSystemIndexer> {
 public:
  class Job : public base::RefCountedThreadSafe<Job> {
   public:
    Job() = default;
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    void Stop() { stopped_ = true; }
    bool stopped() const { return stopped_; }

   private:
    friend class base::RefCountedThreadSafe<Job>;
    ~Job() = default;

    std::atomic<bool> stopped_{false};
  };

  FileSystemIndexer();
  FileSystemIndexer(const FileSystemIndexer&) = delete;
  FileSystemIndexer& operator=(const FileSystemIndexer&) = delete;

  // The total is the number of files; each file indexed is one unit of work.
  scoped_refptr<Job> IndexPath(const base::FilePath& folder, std::vector<base::FilePath> excluded,
                               base::RepeatingCallback<void(int)> total_work, base::RepeatingCallback<void(int)> worked,
                               base::OnceClosure done);
  // The files below `folder` whose bytes hold `query`, in path order.
  void SearchInPath(const base::FilePath& folder, const std::string& query,
                    base::OnceCallback<void(std::vector<std::string>)> callback);

 private:
  friend class base::RefCountedThreadSafe<FileSystemIndexer>;
  ~FileSystemIndexer();

  scoped_refptr<base::SequencedTaskRunner> walker_;
};

}  // namespace browser
