#pragma once
// The few file and clock operations the save service needs, over the platform
// seams (so tests can fail single operations and move time).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_ops.h"

namespace qdr::save_io {

// Largest file a reader will load into memory: a full 16 MiB save plus header
// and the worst deflate overhead. Anything bigger cannot be a save of ours.
inline constexpr int64_t MAX_READ_BYTES = 17 * 1024 * 1024;

// A file of the user data directory from a fixed name.
std::string user_file(std::string_view name);

bool exists(const std::string& path);
std::optional<FileStat> stat(const std::string& path);

enum class ReadStatus { OK, MISSING, UNREADABLE, TOO_LARGE };
// Whole file, refusing anything above MAX_READ_BYTES.
ReadStatus read_file(const std::string& path, std::string& out);

// Opens (truncating), writes everything, flushes to disk and closes.
bool write_file_synced(const std::string& path, std::string_view bytes);
bool copy_file(const std::string& from, const std::string& to);
bool rename_over(const std::string& from, const std::string& to);
bool remove_file(const std::string& path);

double now_unix_seconds();
int64_t now_unix_ms();
int64_t now_unix_whole_seconds();

}  // namespace qdr::save_io
