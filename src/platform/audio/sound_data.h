#pragma once
// A decoded sound: 16-bit stereo frames at the file's own rate, shared by every voice that
// plays it. Decoders check every header field and size; bad input gives nullptr and a log line.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qdr {

struct SoundData {
  enum class Format { OGG, MP3, WAV };

  // Longest sound accepted: five minutes at 48 kHz, 55 MB decoded (longer files are a logged miss).
  static constexpr int64_t MAX_FRAMES = 48000LL * 300;
  static constexpr int MIN_RATE = 4000;
  static constexpr int MAX_RATE = 192000;

  std::string stem;
  Format format = Format::WAV;
  int sample_rate = 48000;
  bool loop = false;             // the loop setting the file came with (a WAV sampler loop)
  std::vector<int16_t> samples;  // interleaved left, right

  int64_t frames() const { return static_cast<int64_t>(samples.size() / 2); }
  double length() const { return sample_rate > 0 ? static_cast<double>(frames()) / sample_rate : 0.0; }
};

using SoundRef = std::shared_ptr<const SoundData>;

// `what` names the file in log lines.
SoundRef decode_wav(std::string_view bytes, std::string_view what);
SoundRef decode_ogg(std::string_view bytes, std::string_view what);
// Reads and decodes by the path's extension (".wav", ".ogg"); mp3 has no decoder here and is
// reported as a miss.
SoundRef load_sound_file(const std::string& path, std::string stem);

}  // namespace qdr
