#pragma once
// Test double of FileOps: passes every call to a real implementation, except the ones a
// test asked to fail. A failed WRITE leaves the first half of the bytes behind, as a full
// disk would; a failed OPEN creates nothing.

#include <string>
#include <vector>

#include "platform/file_ops.h"

namespace qdr {

class FaultyFileOps : public FileOps {
 public:
  explicit FaultyFileOps(FileOps& base = DiskFileOps::instance()) : _base(base) {}

  // The next `times` calls of `op` on a path containing `path_part` fail, after `skip` such
  // calls have passed. times < 0: every matching call fails. An empty `path_part` matches all.
  // RENAME and COPY match on either path.
  void fail(FileOp op, std::string path_part = {}, int times = 1, int skip = 0);
  void clear_faults() { _rules.clear(); }
  // Calls of `op` seen so far (failed ones included).
  int calls(FileOp op) const;
  // Failures injected so far.
  int failures() const { return _failures; }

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

 private:
  struct Rule {
    FileOp op;
    std::string path_part;
    int times;
    int skip;
  };
  bool _should_fail(FileOp op, const std::string& a, const std::string& b = {});

  FileOps& _base;
  std::vector<Rule> _rules;
  int _calls[10] = {};
  int _failures = 0;
};

}  // namespace qdr
