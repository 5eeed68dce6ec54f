/*
 * Forwards file, path and clock calls to whichever `FileOps`, `UserPaths` or `Clock` is current at
 * the time of the call; `read_file` alone adds logic, sorting failed reads by cause.
 */
#include "platform/saves/save_io.h"

#include "platform/clock.h"
#include "platform/user_paths.h"

namespace qdr::save_io {

std::string user_file(std::string_view name) { return UserPaths::current().file(name); }

bool exists(const std::string& path) { return FileOps::current().exists(path); }

std::optional<FileStat> stat(const std::string& path) { return FileOps::current().stat(path); }

ReadStatus read_file(const std::string& path, std::string& out) {
  // Cleared first, so a missing file leaves no earlier content in `out`.
  out.clear();
  FileOps& ops = FileOps::current();
  if (!ops.exists(path)) return ReadStatus::MISSING;
  if (ops.read_file(path, out, MAX_READ_BYTES)) return ReadStatus::OK;
  // A failed read gives no reason, so the size is looked up afterwards: 17,825,793 bytes is one
  // over the limit and TOO_LARGE, while a smaller file, or one without a stat, is UNREADABLE.
  auto st = ops.stat(path);
  return st && st->size > MAX_READ_BYTES ? ReadStatus::TOO_LARGE : ReadStatus::UNREADABLE;
}

bool write_file_synced(const std::string& path, std::string_view bytes) {
  return FileOps::current().write_file(path, bytes, WriteOptions{.sync = true});
}

bool copy_file(const std::string& from, const std::string& to) { return FileOps::current().copy_file(from, to); }

bool rename_over(const std::string& from, const std::string& to) { return FileOps::current().rename_over(from, to); }

bool remove_file(const std::string& path) { return FileOps::current().remove_file(path); }

double now_unix_seconds() { return Clock::current().unix_time(); }

int64_t now_unix_ms() { return Clock::current().unix_ms(); }

int64_t now_unix_whole_seconds() { return Clock::current().unix_seconds(); }

}  // namespace qdr::save_io
