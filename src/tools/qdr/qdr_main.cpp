// qdr: the headless command-line tool over the game's rules.

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "data/data_loader.h"
#include "tools/qdr/qdr_command.h"

namespace qdr::cli {

std::map<std::string, CommandInfo>& command_registry() {
  // Built on the first call, so registrars that run during static initialisation of other source
  // files find a constructed map whatever their order.
  static std::map<std::string, CommandInfo> reg;
  return reg;
}

CommandRegistrar::CommandRegistrar(const std::string& name, const std::string& usage, CommandFn fn) {
  // Assignment means a second registration under the same name replaces the first.
  command_registry()[name] = CommandInfo{name, usage, std::move(fn)};
}

Args::Args(const std::vector<std::string>& args, const std::vector<std::string>& flags) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // The size test leaves a bare "--" as a positional; single-dash words such as "-h" are
    // positionals too.
    if (a.size() > 2 && a.rfind("--", 0) == 0) {
      std::string key = a.substr(2);
      // Splits at the first '=' only: --a=b=c gives key "a" and value "b=c". This comes before the
      // flag test, so even a listed flag keeps a value written this way.
      auto eq = key.find('=');
      if (eq != std::string::npos) {
        _values[key.substr(0, eq)] = key.substr(eq + 1);
        continue;
      }
      bool is_flag = false;
      for (const auto& f : flags)
        if (f == key) is_flag = true;
      if (is_flag) {
        _values[key] = "";
      } else if (i + 1 < args.size()) {
        // The next argument is taken as it stands, leading dashes included, so "--n -5" stores
        // "-5"; the increment keeps it out of the positionals.
        _values[key] = args[++i];
      } else {
        _error = "missing value for --" + key;
      }
    } else {
      _positionals.push_back(a);
    }
  }
}

bool Args::has(const std::string& key) const { return _values.count(key) > 0; }

std::optional<std::string> Args::get(const std::string& key) const {
  auto it = _values.find(key);
  if (it == _values.end()) return std::nullopt;
  return it->second;
}

std::string Args::get_or(const std::string& key, const std::string& def) const {
  auto v = get(key);
  return v ? *v : def;
}

// Both an absent and a malformed option give nullopt; only ok() tells them apart, so check it
// after the call.
std::optional<long long> Args::get_int(const std::string& key) {
  auto v = get(key);
  if (!v) return std::nullopt;
  long long out = 0;
  const char* b = v->data();
  const char* e = b + v->size();
  auto res = std::from_chars(b, e, out);
  // The end pointer test rejects trailing text such as "12x"; the error code covers an empty
  // value, a leading '+' and numbers beyond long long.
  if (res.ec != std::errc() || res.ptr != e) {
    _error = "--" + key + " needs a whole number";
    return std::nullopt;
  }
  return out;
}

std::string Args::data_dir() const { return get_or("data", DataLoader::DATA_DIR); }

// Binary mode keeps line endings as stored. An empty file succeeds with an empty string.
bool read_text_file(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

bool write_text_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out << text;
  return static_cast<bool>(out);
}

}  // namespace qdr::cli

namespace {

int print_help() {
  std::printf("usage: qdr <command> [options]   (every command accepts --data DIR)\n");
  // The map is ordered by name, so the help lists commands alphabetically by name, not by
  // registration.
  for (const auto& [name, info] : qdr::cli::command_registry()) std::printf("  %s\n", info.usage.c_str());
  std::printf("A new campaign's campaign_id is random by design (it tells saves of one seed apart); every other\n"
              "output of a command is the same for the same arguments.\n");
  return qdr::cli::EXIT_OK;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // The empty test must come first: it guards args[0] here and guarantees the lookup below at
  // least one word.
  if (args.empty() || args[0] == "help" || args[0] == "--help" || args[0] == "-h") return print_help();
  auto& reg = qdr::cli::command_registry();
  // Longest match first: "battle replay" before "battle".
  for (size_t words = std::min<size_t>(3, args.size()); words >= 1; --words) {
    std::string name;
    for (size_t i = 0; i < words; ++i) name += (i ? " " : "") + args[i];
    auto it = reg.find(name);
    if (it != reg.end()) {
      // For "trace checkpoint a.json", the three-word name fails, the two-word name matches, and
      // the command receives only "a.json".
      std::vector<std::string> rest(args.begin() + static_cast<long>(words), args.end());
      return it->second.fn(rest);
    }
  }
  std::fprintf(stderr, "qdr: unknown command '%s' (see qdr help)\n", args[0].c_str());
  return qdr::cli::EXIT_USAGE;
}
