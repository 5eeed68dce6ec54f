/*
 * Opens the default output device and lets a QAudioSink pull mixed stereo through Feed, which
 * calls the backend's _render on demand. open() settles the sample format first, then builds the
 * feed and the sink in that order, because the sink is started on the feed. When open() gives
 * nullptr, make_default_audio_backend returns the null backend instead, so its caller gets a
 * backend either way.
 */
#include "platform/audio/qt_audio_backend.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>

#include <algorithm>
#include <cmath>
#include <vector>

#include "data/error_log.h"

namespace qdr {

// Pull-mode source for the sink; renders on whichever thread the sink reads from.
class QtAudioBackend::Feed : public QIODevice {
 public:
  static constexpr int CHUNK = 2048;

  Feed(QtAudioBackend& owner, bool int16) : _owner(owner), _int16(int16) {
    _scratch.resize(static_cast<size_t>(CHUNK) * 2);
  }
  bool isSequential() const override { return true; }
  // A constant megabyte, since the data is rendered on request and there is no stored amount to
  // report.
  qint64 bytesAvailable() const override { return qint64{1} << 20; }

 protected:
  qint64 readData(char* data, qint64 maxlen) override {
    const qint64 frame_bytes = _int16 ? 4 : 8;
    // Only whole frames are rendered: with 4-byte frames a maxlen of 10 gives 2 frames and a
    // return of 8.
    qint64 frames = maxlen / frame_bytes;
    qint64 written = 0;
    while (frames > 0) {
      const int n = static_cast<int>(std::min<qint64>(frames, CHUNK));
      _owner._render(_scratch.data(), n);
      if (_int16) {
        auto* out = reinterpret_cast<int16_t*>(data + written);
        for (int i = 0; i < n * 2; ++i) {
          // Clamping comes before scaling, so a mix peak of 1.5 becomes 32767 instead of leaving
          // the int16_t range.
          out[i] = static_cast<int16_t>(std::lround(std::clamp(_scratch[static_cast<size_t>(i)], -1.0f, 1.0f) * 32767.0f));
        }
      } else {
        auto* out = reinterpret_cast<float*>(data + written);
        for (int i = 0; i < n * 2; ++i) out[i] = std::clamp(_scratch[static_cast<size_t>(i)], -1.0f, 1.0f);
      }
      written += n * frame_bytes;
      frames -= n;
    }
    return written;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QtAudioBackend& _owner;
  bool _int16;
  std::vector<float> _scratch;
};

QtAudioBackend::~QtAudioBackend() {
  // The sink reads through a raw pointer to the feed, so it is stopped and destroyed before the
  // feed closes.
  if (_sink) _sink->stop();
  _sink.reset();
  if (_feed) _feed->close();
}

std::unique_ptr<QtAudioBackend> QtAudioBackend::open() {
  const QAudioDevice device = QMediaDevices::defaultAudioOutput();
  if (device.isNull()) {
    log_error("Audio: no output device, sound is off");
    return nullptr;
  }
  QAudioFormat format;
  format.setSampleRate(OUTPUT_RATE);
  format.setChannelCount(2);
  format.setSampleFormat(QAudioFormat::Float);
  bool int16 = false;
  if (!device.isFormatSupported(format)) {
    format.setSampleFormat(QAudioFormat::Int16);
    int16 = true;
    if (!device.isFormatSupported(format)) {
      log_error("Audio: the output device takes no 48 kHz stereo, sound is off");
      return nullptr;
    }
  }
  std::unique_ptr<QtAudioBackend> backend(new QtAudioBackend());
  backend->_feed = std::make_unique<Feed>(*backend, int16);
  backend->_feed->open(QIODevice::ReadOnly);
  backend->_sink = std::make_unique<QAudioSink>(device, format);
  // One twentieth of a second in bytes: at 48 kHz that is 2400 frames, 9600 bytes as 16-bit or
  // 19200 as float.
  backend->_sink->setBufferSize(static_cast<qsizetype>(OUTPUT_RATE / 20) * (int16 ? 4 : 8));
  backend->_sink->start(backend->_feed.get());
  if (backend->_sink->error() != QAudio::NoError) {
    log_error("Audio: the output device failed to start, sound is off");
    return nullptr;
  }
  return backend;
}

std::unique_ptr<AudioBackend> make_default_audio_backend() {
  if (auto qt = QtAudioBackend::open()) return qt;
  return std::make_unique<NullAudioBackend>();
}

}  // namespace qdr
