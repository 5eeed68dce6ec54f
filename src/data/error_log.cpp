/*
 * Sends error texts to one process-wide sink, or to stderr while that sink is empty. Logging and
 * swapping sinks take the same mutex. A capture object installs its own sink when built and puts
 * the former one back when destroyed, so nested captures must end in reverse order of creation.
 */
#include "data/error_log.h"

#include <cstdio>
#include <mutex>

namespace qdr {

namespace {
ErrorSink& sink_slot() {
  static ErrorSink sink;
  return sink;
}
// Saves log from the checkpoint writer's thread too; recursive, so a sink may log.
std::recursive_mutex& sink_mutex() {
  static std::recursive_mutex m;
  return m;
}
}  // namespace

void log_error(std::string_view message) {
  std::string text(message);
  std::lock_guard lock(sink_mutex());
  if (sink_slot()) {
    // The sink runs with the mutex held, so other threads that log wait until it returns.
    sink_slot()(text);
    return;
  }
  std::fprintf(stderr, "ERROR: %s\n", text.c_str());
}

ErrorSink set_error_sink(ErrorSink sink) {
  std::lock_guard lock(sink_mutex());
  ErrorSink prev = std::move(sink_slot());
  sink_slot() = std::move(sink);
  return prev;
}

ErrorLogCapture::ErrorLogCapture() {
  _previous = set_error_sink([this](const std::string& m) { _messages.push_back(m); });
}

ErrorLogCapture::~ErrorLogCapture() { set_error_sink(std::move(_previous)); }

bool ErrorLogCapture::contains(std::string_view fragment) const {
  for (const auto& m : _messages)
    if (m.find(fragment) != std::string::npos) return true;
  return false;
}

}  // namespace qdr
