#pragma once
// Registry of qdr subcommands. Each cmd_*.cpp registers its commands with QDR_COMMAND.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qdr::cli {

// Exit codes of every subcommand.
inline constexpr int EXIT_OK = 0;
inline constexpr int EXIT_FAILED = 1;
inline constexpr int EXIT_USAGE = 2;

using CommandFn = std::function<int(const std::vector<std::string>& args)>;

struct CommandInfo {
  std::string name;   // "data check", "battle replay", ...
  std::string usage;  // one line shown by `qdr help`
  CommandFn fn;
};

std::map<std::string, CommandInfo>& command_registry();

struct CommandRegistrar {
  CommandRegistrar(const std::string& name, const std::string& usage, CommandFn fn);
};

// Simple option reader: `--key value`, `--flag`, and positionals.
class Args {
 public:
  // `flags` are options that take no value.
  Args(const std::vector<std::string>& args, const std::vector<std::string>& flags = {});
  bool ok() const { return _error.empty(); }
  const std::string& error() const { return _error; }
  bool has(const std::string& key) const;
  std::optional<std::string> get(const std::string& key) const;
  std::string get_or(const std::string& key, const std::string& def) const;
  // Whole number option; nullopt when absent; sets error when malformed.
  std::optional<long long> get_int(const std::string& key);
  const std::vector<std::string>& positionals() const { return _positionals; }
  // The data directory (--data DIR), defaulting to the shipped one.
  std::string data_dir() const;

 private:
  std::map<std::string, std::string> _values;
  std::vector<std::string> _positionals;
  std::string _error;
};

// Reads a whole file; false when it cannot be read.
bool read_text_file(const std::string& path, std::string& out);
bool write_text_file(const std::string& path, const std::string& text);

}  // namespace qdr::cli

#define QDR_CLI_CAT2(a, b) a##b
#define QDR_CLI_CAT(a, b) QDR_CLI_CAT2(a, b)
#define QDR_COMMAND(name, usage, fn) \
  static ::qdr::cli::CommandRegistrar QDR_CLI_CAT(_qdr_cmd_, __LINE__)(name, usage, fn)
