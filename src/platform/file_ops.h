#pragma once
// File operations behind one seam. Tests install FaultyFileOps to make single
// operations fail (CI runs as root, so permissions cannot force failures).
// Paths are UTF-8 texts.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/seam.h"

namespace qdr {

enum class FileOp { OPEN, WRITE, SYNC, READ, RENAME, COPY, REMOVE, MAKE_DIRS, LIST, STAT };

struct WriteOptions {
  bool sync = false;        // data reaches the disk before write_file returns (fsync)
  bool owner_only = false;  // the file is readable and writable by its owner only (credentials)
};

struct FileStat {
  int64_t mtime_sec = 0;  // modification time, whole Unix seconds
  int64_t size = 0;       // length in bytes
};

class FileOps {
 public:
  // Reads larger than this are refused unless the caller asks for more.
  static constexpr int64_t DEFAULT_READ_LIMIT = 64LL * 1024 * 1024;

  virtual ~FileOps() = default;

  virtual bool exists(const std::string& path) = 0;
  virtual bool is_dir(const std::string& path) = 0;
  // Whole file into `out`; false (and `out` empty) when it cannot be read or is longer than max_bytes.
  virtual bool read_file(const std::string& path, std::string& out, int64_t max_bytes = DEFAULT_READ_LIMIT) = 0;
  // Opens for writing (truncating), writes every byte, flushes and closes. False when any step
  // fails (a partial file may remain).
  virtual bool write_file(const std::string& path, std::string_view bytes, WriteOptions opts = {}) = 0;
  // Moves `from` over `to` in one step, replacing an existing `to`; the folder entry is synced.
  virtual bool rename_over(const std::string& from, const std::string& to) = 0;
  // Copies `from` to `to`, replacing an existing `to` (not atomic: copy to a temporary name and
  // rename when the target must never be half written).
  virtual bool copy_file(const std::string& from, const std::string& to) = 0;
  // Removes a file (not a folder); false when it did not exist or could not be removed.
  virtual bool remove_file(const std::string& path) = 0;
  // Creates a folder with its parents; true when it exists afterwards.
  virtual bool make_dirs(const std::string& path) = 0;
  // Names (not paths) of the entries of a folder, sorted by byte order; empty when unreadable.
  virtual std::vector<std::string> list_dir(const std::string& path) = 0;
  virtual std::optional<FileStat> stat(const std::string& path) = 0;
  // A plain file itself: not a folder, link, device or pipe (the entry is not followed).
  virtual bool is_regular_file(const std::string& path);

  // The file operations in use: the disk unless a test installed another.
  static FileOps& current();
  static FileOps* install(FileOps* ops);
};

// The real file system.
class DiskFileOps : public FileOps {
 public:
  bool exists(const std::string& path) override;
  bool is_dir(const std::string& path) override;
  bool read_file(const std::string& path, std::string& out, int64_t max_bytes = DEFAULT_READ_LIMIT) override;
  bool write_file(const std::string& path, std::string_view bytes, WriteOptions opts = {}) override;
  bool rename_over(const std::string& from, const std::string& to) override;
  bool copy_file(const std::string& from, const std::string& to) override;
  bool remove_file(const std::string& path) override;
  bool make_dirs(const std::string& path) override;
  std::vector<std::string> list_dir(const std::string& path) override;
  std::optional<FileStat> stat(const std::string& path) override;

  static DiskFileOps& instance();
};

// Writes `bytes` to path + ".tmp" (synced), then renames it over `path` in one step, so the old
// file stays whole when anything fails (the temporary file is then removed); false on failure.
bool replace_file_via_temp(const std::string& path, std::string_view bytes);

// Joins a folder and a relative name with one slash.
std::string join_path(std::string_view dir, std::string_view name);

}  // namespace qdr
