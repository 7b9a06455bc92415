// Reads an archive written by tools/pelk-pack.js with the runtime's reader and compares it with the folder it
// was packed from: every file's bytes, size, flags and block digests, every folder's names and every link.
//
//   archive_pack_check <folder> <archive> <index sha256 printed by the packer>
//
// Exits 0 when everything agrees; otherwise prints each difference and exits 1.

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/files/file.h"
#include "engine/base/files/file_util.h"
#include "src/archive/app_archive.h"
#include "src/archive/archive_format.h"
#include "src/archive/archive_integrity_validator.h"
#include "src/archive/read_whole_file.h"

namespace {

// Differences are counted rather than ending the run, so one run reports them all; main turns any
// nonzero count into exit status 1.
int g_failures = 0;
// Counts files, folders and links below the root, not the root itself; main prints it only when no
// difference was found.
int g_entries = 0;

// Records a difference and returns normally, so the caller carries on after a failed condition.
// Code behind an Expect must therefore cope with the values that a failed call leaves in its
// output variables.
void Expect(bool condition, const std::string& what) {
  if (condition) return;
  ++g_failures;
  std::cerr << "archive_pack_check: " << what << "\n";
}

// Returns the names in plain byte order, so "B" comes before "a". A folder that cannot be opened
// gives an empty list, just like an empty folder.
std::vector<std::string> SortedNames(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* stream = opendir(folder.c_str())) {
    while (dirent* entry = readdir(stream)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(stream);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Resolves every link in the path and makes it absolute; a path that does not exist, such as that
// of a dangling link, gives an empty string.
std::string RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

// Walks the folder on disk and looks up each entry in the archive. The root must already be a
// resolved path, because link targets are compared with it as plain strings.
struct Checker {
  std::string root;
  base::FilePath archive_path;
  scoped_refptr<archive::AppArchive> archive;
  archive::HeaderIntegrityCheck check;

  // Feeds the validator the bytes from the folder on disk, not those read from the archive, so the
  // recorded digests are held against the source. The caller must have made sure that the entry
  // has an integrity record, which is dereferenced here.
  void CheckBlocks(const std::string& inner, const archive::EntryInfo& entry, const std::string& contents) {
    // The packer's block digests, checked by the validator the URL loader uses, in uneven chunks.
    archive::ArchiveIntegrityValidator validator(
        *entry.integrity, base::File(archive_path, base::File::FLAG_OPEN | base::File::FLAG_READ));
    validator.SetReadWindow(entry.offset, 0, entry.offset + entry.size);
    // 65521 is 15 less than 64 KiB, so chunk ends drift against blocks whose size is a power of
    // two. A file of 100000 bytes arrives as 65521 and then 34479 bytes; an empty file sends no
    // chunk and goes straight to OnReadingDone.
    for (size_t at = 0; at < contents.size(); at += 65521) {
      const size_t count = std::min<size_t>(65521, contents.size() - at);
      validator.OnBytesRead(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(contents.data()) + at, count));
    }
    validator.OnReadingDone();
    // Rounds up to whole blocks, with at least one digest even for an empty file. With blocks of
    // 1000 bytes, 2500 bytes need 3499 / 1000 = 3 digests, while 0 bytes give 999 / 1000 = 0,
    // raised to 1.
    Expect(entry.integrity->block_digests.size() ==
               std::max<size_t>(1, (contents.size() + entry.integrity->block_size - 1) / entry.integrity->block_size),
           inner + ": block digest count");
  }

  void CheckFile(const std::string& inner, const std::string& disk, const struct stat& info) {
    archive::EntryStat stat;
    Expect(archive->StatEntry(base::FilePath(inner), &stat), inner + ": not found");
    Expect(stat.kind == archive::EntryKind::kFile, inner + ": not a file");
    Expect(stat.size == static_cast<uint64_t>(info.st_size), inner + ": size");
    // The owner's execute bit alone decides: mode 0755 must be flagged, 0644 must not, and neither
    // must 0611.
    Expect(stat.executable == ((info.st_mode & S_IXUSR) != 0), inner + ": executable flag");

    std::string expected;
    Expect(base::ReadFileToString(base::FilePath(disk), &expected), disk + ": unreadable");
    std::string read;
    // The entry is addressed as if the archive were a folder, and the same header check that
    // opened the archive goes along with the read.
    Expect(archive::ReadWholeFile(archive_path.Append(inner), &read, check), inner + ": ReadWholeFile failed");
    Expect(read == expected, inner + ": contents differ");

    // Unpacked files live in a folder next to the archive, named after it with an added extension.
    // The comparison works both ways: a flagged entry missing there and an unflagged one present
    // there both fail.
    const base::FilePath beside = archive_path.AddExtension(archive::kUnpackedFolderExtension).Append(inner);
    Expect(stat.unpacked == base::PathExists(beside), inner + ": unpacked flag disagrees with the unpacked folder");
    if (stat.unpacked) return;
    Expect(stat.integrity.has_value(), inner + ": packed entry without an integrity record");
    // The Expect above does not return, so the record is tested again before CheckBlocks
    // dereferences it.
    if (stat.integrity) CheckBlocks(inner, stat, expected);
    base::FilePath copy;
    std::string copied;
    Expect(archive->ExtractToDisk(base::FilePath(inner), &copy) && base::ReadFileToString(copy, &copied) &&
               copied == expected,
           inner + ": extracted copy differs");
  }

  // The names on disk drive the walk, so an entry that exists only in the archive is caught by the
  // comparison of names, not by the recursion below.
  void CheckFolder(const std::string& inner, const std::string& disk) {
    const std::vector<std::string> names = SortedNames(disk);
    std::vector<base::FilePath> listed;
    Expect(archive->ListDirectory(base::FilePath(inner), &listed), "'" + inner + "': cannot list");
    std::vector<std::string> listed_names;
    for (const base::FilePath& name : listed) listed_names.push_back(name.value());
    // The archive's listing is compared as it comes, without sorting, so it must also be in byte
    // order.
    Expect(listed_names == names, "'" + inner + "': names differ");

    for (const std::string& name : names) {
      // The root's inner path is empty, so its children get no leading slash: "lib" first, then
      // "lib/a.js" below it.
      const std::string child_inner = inner.empty() ? name : inner + "/" + name;
      const std::string child_disk = disk + "/" + name;
      struct stat info;
      // lstat describes a link itself; stat would follow it, and the link branch would never be
      // taken.
      if (lstat(child_disk.c_str(), &info) != 0) continue;
      ++g_entries;
      if (S_ISLNK(info.st_mode)) {
        archive::EntryStat stat;
        Expect(archive->StatEntry(base::FilePath(child_inner), &stat) && stat.kind == archive::EntryKind::kLink,
               child_inner + ": not a link");
        const std::string target = RealPath(child_disk);
        base::FilePath resolved;
        // The archive gives the target relative to its root. With root /tmp/app and a link to
        // lib/b, "lib/b" becomes /tmp/app/lib/b, which must equal the real path on disk. A link to
        // a folder is not descended into.
        Expect(archive->ResolveLink(base::FilePath(child_inner), &resolved) && root + "/" + resolved.value() == target,
               child_inner + ": link target");
      } else if (S_ISDIR(info.st_mode)) {
        archive::EntryStat stat;
        Expect(archive->StatEntry(base::FilePath(child_inner), &stat) && stat.kind == archive::EntryKind::kDirectory,
               child_inner + ": not a folder");
        CheckFolder(child_inner, child_disk);
      } else {
        CheckFile(child_inner, child_disk, info);
      }
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: archive_pack_check <folder> <archive> <index sha256>\n";
    return 2;
  }
  Checker checker;
  checker.root = RealPath(argv[1]);
  checker.archive_path = base::FilePath(RealPath(argv[2]));
  // Open as a build with the header fuse on would, expecting the digest the packer printed: every packed entry
  // must then carry a well-formed record.
  checker.check.fuse_on = true;
  checker.check.key_path_for = [](const base::FilePath&) { return std::optional<std::string>("app.pelk"); };
  const std::string digest = argv[3];
  // Whatever key is asked for, the answer is a record with just the whole digest filled in, taken
  // from the command line.
  checker.check.expected_record_for = [digest](const std::string&) {
    archive::IntegrityRecord record;
    record.whole_digest = digest;
    return std::optional<archive::IntegrityRecord>(record);
  };
  checker.archive = base::MakeRefCounted<archive::AppArchive>(checker.archive_path);
  if (const auto opened = checker.archive->Open(checker.check); !opened) {
    std::cerr << "archive_pack_check: " << argv[2] << " does not open: " << opened.error().reason << "\n";
    return 1;
  }
  // A successful Open alone is not enough here: the archive must also report that its header was
  // really checked.
  if (!checker.archive->header_checked()) {
    std::cerr << "archive_pack_check: " << argv[2] << " does not open with its index digest\n";
    return 1;
  }
  checker.CheckFolder("", checker.root);
  if (g_failures) return 1;
  std::cout << "archive_pack_check: " << g_entries << " entries agree\n";
  return 0;
}
