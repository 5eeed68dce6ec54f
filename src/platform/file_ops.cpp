/*
 * Implements file access with POSIX calls and std::filesystem and reports trouble through return
 * values. FileOps::current() hands out the installed object or else the disk one, so code that
 * goes through it, such as replace_file_via_temp(), can be made to fail at a chosen step. A
 * lasting replacement depends on the order write, fsync, rename, then fsync of the folder.
 */
#include "platform/file_ops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace qdr {

namespace fs = std::filesystem;

namespace {
// A static inside a function is built on first use, so the slot is ready even for calls made
// during static initialisation.
SeamSlot<FileOps>& ops_slot() {
  static SeamSlot<FileOps> slot;
  return slot;
}

// Going through u8string tells std::filesystem that the bytes are UTF-8.
fs::path to_path(const std::string& p) { return fs::path(std::u8string(p.begin(), p.end())); }

std::string from_path(const fs::path& p) {
  std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

// write() may take fewer bytes than asked, so the loop goes on with the rest; a call interrupted
// by a signal is simply repeated.
bool write_all(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

// A rename changes the folder, not the file, so the folder needs its own fsync. A bare file name
// has an empty parent, which means the current folder. Errors are ignored because the rename has
// already taken effect.
void sync_parent_dir(const std::string& path) {
  std::string dir = from_path(to_path(path).parent_path());
  if (dir.empty()) dir = ".";
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}
}  // namespace

FileOps& FileOps::current() {
  FileOps* ops = ops_slot().get();
  return ops ? *ops : DiskFileOps::instance();
}

FileOps* FileOps::install(FileOps* ops) { return ops_slot().exchange(ops); }

bool replace_file_via_temp(const std::string& path, std::string_view bytes) {
  if (path.empty()) return false;
  FileOps& fs = FileOps::current();
  const std::string tmp = path + ".tmp";
  WriteOptions opts;
  opts.sync = true;
  if (fs.write_file(tmp, bytes, opts) && fs.rename_over(tmp, path)) return true;
  if (fs.exists(tmp)) fs.remove_file(tmp);
  return false;
}

bool FileOps::is_regular_file(const std::string& path) {
  if (path.empty()) return false;
  struct stat st{};
  // lstat looks at the entry itself, so a link to a plain file gives false.
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

DiskFileOps& DiskFileOps::instance() {
  static DiskFileOps ops;
  return ops;
}

bool DiskFileOps::exists(const std::string& path) {
  if (path.empty()) return false;
  struct stat st{};
  // Follows links: a link whose target is gone counts as missing here, though remove_file() can
  // still delete it.
  return ::stat(path.c_str(), &st) == 0;
}

bool DiskFileOps::is_dir(const std::string& path) {
  if (path.empty()) return false;
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool DiskFileOps::read_file(const std::string& path, std::string& out, int64_t max_bytes) {
  out.clear();
  if (path.empty()) return false;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st{};
  // open() succeeds on a folder when reading, hence the explicit test. A size over the limit is
  // refused before any byte is read; a negative max_bytes means no limit.
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || (max_bytes >= 0 && st.st_size > max_bytes)) {
    ::close(fd);
    return false;
  }
  // The size may change while reading; the limit holds whatever the file does.
  char buf[65536];
  bool ok = true;
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (n == 0) break;
    // With a limit of 100, a file of exactly 100 bytes passes and byte 101 makes the read fail.
    if (max_bytes >= 0 && static_cast<int64_t>(out.size()) + n > max_bytes) {
      ok = false;
      break;
    }
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  if (!ok) out.clear();
  return ok;
}

bool DiskFileOps::write_file(const std::string& path, std::string_view bytes, WriteOptions opts) {
  if (path.empty()) return false;
  const mode_t mode = opts.owner_only ? 0600 : 0644;
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return false;
  bool ok = true;
  // An existing file keeps its mode on open; credentials must not stay readable by others.
  if (opts.owner_only && ::fchmod(fd, 0600) != 0) ok = false;
  if (ok) ok = write_all(fd, bytes);
  if (ok && opts.sync) ok = ::fsync(fd) == 0;
  // Closed after a failed step too, so the descriptor isn't leaked. Its result counts because some
  // file systems report a write error only at close.
  if (::close(fd) != 0) ok = false;
  return ok;
}

bool DiskFileOps::rename_over(const std::string& from, const std::string& to) {
  if (from.empty() || to.empty()) return false;
  // rename() works only within one file system, so a temporary file belongs on the same one as its
  // target.
  if (::rename(from.c_str(), to.c_str()) != 0) return false;
  sync_parent_dir(to);
  return true;
}

bool DiskFileOps::copy_file(const std::string& from, const std::string& to) {
  if (from.empty() || to.empty()) return false;
  std::error_code ec;
  if (!fs::is_regular_file(to_path(from), ec)) return false;
  fs::copy_file(to_path(from), to_path(to), fs::copy_options::overwrite_existing, ec);
  return !ec;
}

bool DiskFileOps::remove_file(const std::string& path) {
  if (path.empty()) return false;
  struct stat st{};
  if (::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  return ::unlink(path.c_str()) == 0;
}

bool DiskFileOps::make_dirs(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  fs::create_directories(to_path(path), ec);
  // create_directories() returns false for a folder that already exists, so the answer comes from
  // looking at the path afterwards.
  return fs::is_directory(to_path(path), ec);
}

std::vector<std::string> DiskFileOps::list_dir(const std::string& path) {
  std::vector<std::string> names;
  if (path.empty()) return names;
  std::error_code ec;
  fs::directory_iterator it(to_path(path), ec);
  if (ec) return names;
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    names.push_back(from_path(it->path().filename()));
  }
  // The file system returns entries in no particular order; sorting makes the result repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<FileStat> DiskFileOps::stat(const std::string& path) {
  if (path.empty()) return std::nullopt;
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileStat{static_cast<int64_t>(st.st_mtime), static_cast<int64_t>(st.st_size)};
}

// "/a//" and "/b" give "/a/b", and "/" with "b" gives "/b", since a lone slash is kept. An empty
// folder returns the name unchanged, leading slash included.
std::string join_path(std::string_view dir, std::string_view name) {
  std::string out(dir);
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  if (out.empty()) return std::string(name);
  if (out != "/") out += '/';
  size_t start = 0;
  while (start < name.size() && name[start] == '/') ++start;
  out.append(name.substr(start));
  return out;
}

}  // namespace qdr
