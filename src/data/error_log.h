#pragma once
// The engine's error log: programming and data errors as plain texts.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qdr {

using ErrorSink = std::function<void(const std::string&)>;

// Writes to stderr unless a sink is installed.
void log_error(std::string_view message);
// Installs a sink and returns the previous one (empty = stderr).
ErrorSink set_error_sink(ErrorSink sink);

// Collects every logged error while alive (tests).
class ErrorLogCapture {
 public:
  ErrorLogCapture();
  ~ErrorLogCapture();
  ErrorLogCapture(const ErrorLogCapture&) = delete;
  ErrorLogCapture& operator=(const ErrorLogCapture&) = delete;
  const std::vector<std::string>& messages() const { return _messages; }
  bool contains(std::string_view fragment) const;

 private:
  std::vector<std::string> _messages;
  ErrorSink _previous;
};

}  // namespace qdr
