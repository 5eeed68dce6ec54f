#pragma once
// Runs a shell command for the tool tests and captures its standard output and exit status.

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace qdr_test {

struct RunResult {
  int status = -1;
  std::string out;
};

inline RunResult run_command(const std::string& cmd) {
  RunResult r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

// Same, for tests that want the output and the status apart.
inline std::string run_command(const std::string& cmd, int& status) {
  RunResult r = run_command(cmd);
  status = r.status;
  return r.out;
}

}  // namespace qdr_test
