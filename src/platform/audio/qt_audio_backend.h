#pragma once
// The sound card through one QAudioSink, pulling the mixer's output.

#include <memory>

#include "platform/audio/audio_backend.h"

class QAudioSink;

namespace qdr {

class QtAudioBackend : public AudioBackend {
 public:
  ~QtAudioBackend() override;
  std::string name() const override { return "Qt"; }

  // nullptr when no output device opens (the caller falls back to Null).
  static std::unique_ptr<QtAudioBackend> open();

 private:
  class Feed;
  QtAudioBackend() = default;

  std::unique_ptr<Feed> _feed;
  std::unique_ptr<QAudioSink> _sink;
};

}  // namespace qdr
