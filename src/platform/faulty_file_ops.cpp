/*
 * Stands in front of another FileOps and decides for each call, from a list of rules, whether to
 * report a failure or pass the call on. fail() adds rules, _should_fail() counts the call and uses
 * the rules up, and the overrides turn a hit into a failed result. exists() and is_dir() go
 * straight through, uncounted.
 */
#include "platform/faulty_file_ops.h"

namespace qdr {

void FaultyFileOps::fail(FileOp op, std::string path_part, int times, int skip) {
  _rules.push_back(Rule{op, std::move(path_part), times, skip < 0 ? 0 : skip});
}

int FaultyFileOps::calls(FileOp op) const { return _calls[static_cast<int>(op)]; }

bool FaultyFileOps::_should_fail(FileOp op, const std::string& a, const std::string& b) {
  ++_calls[static_cast<int>(op)];
  // Rules are tried in the order they were added, and the first that fires ends the search,
  // leaving later ones unspent. With skip 1 and times 2, the first matching call passes, the next
  // two fail and the fourth passes.
  for (Rule& r : _rules) {
    if (r.op != op || r.times == 0) continue;
    const bool match = r.path_part.empty() || a.find(r.path_part) != std::string::npos ||
                       (!b.empty() && b.find(r.path_part) != std::string::npos);
    if (!match) continue;
    if (r.skip > 0) {
      --r.skip;
      continue;
    }
    // A negative count is never lowered, so such a rule doesn't run out.
    if (r.times > 0) --r.times;
    ++_failures;
    return true;
  }
  return false;
}

bool FaultyFileOps::exists(const std::string& path) { return _base.exists(path); }
bool FaultyFileOps::is_dir(const std::string& path) { return _base.is_dir(path); }

bool FaultyFileOps::read_file(const std::string& path, std::string& out, int64_t max_bytes) {
  if (_should_fail(FileOp::READ, path)) {
    // Keeps the promise of read_file that `out` is empty after a failure.
    out.clear();
    return false;
  }
  return _base.read_file(path, out, max_bytes);
}

bool FaultyFileOps::write_file(const std::string& path, std::string_view bytes, WriteOptions opts) {
  // One write can count as up to three operations, asked in the order of the real steps; SYNC is
  // counted only when the caller wants a sync.
  if (_should_fail(FileOp::OPEN, path)) return false;
  if (_should_fail(FileOp::WRITE, path)) {
    // A full disk: the file is opened and truncated, part of the data lands, then the write fails.
    _base.write_file(path, bytes.substr(0, bytes.size() / 2), opts);
    return false;
  }
  if (opts.sync && _should_fail(FileOp::SYNC, path)) {
    // All bytes land, but without the sync, and the caller is still told that the write failed.
    _base.write_file(path, bytes, WriteOptions{false, opts.owner_only});
    return false;
  }
  return _base.write_file(path, bytes, opts);
}

bool FaultyFileOps::rename_over(const std::string& from, const std::string& to) {
  if (_should_fail(FileOp::RENAME, from, to)) return false;
  return _base.rename_over(from, to);
}

bool FaultyFileOps::copy_file(const std::string& from, const std::string& to) {
  if (_should_fail(FileOp::COPY, from, to)) return false;
  return _base.copy_file(from, to);
}

bool FaultyFileOps::remove_file(const std::string& path) {
  if (_should_fail(FileOp::REMOVE, path)) return false;
  return _base.remove_file(path);
}

bool FaultyFileOps::make_dirs(const std::string& path) {
  if (_should_fail(FileOp::MAKE_DIRS, path)) return false;
  return _base.make_dirs(path);
}

std::vector<std::string> FaultyFileOps::list_dir(const std::string& path) {
  if (_should_fail(FileOp::LIST, path)) return {};
  return _base.list_dir(path);
}

std::optional<FileStat> FaultyFileOps::stat(const std::string& path) {
  if (_should_fail(FileOp::STAT, path)) return std::nullopt;
  return _base.stat(path);
}

}  // namespace qdr
