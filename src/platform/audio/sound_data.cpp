/*
 * Turns WAV and Ogg Vorbis bytes into 16-bit stereo SoundData. load_sound_file() reads the file,
 * picks a decoder by extension and adds the stem; the decoders work on memory alone and can be
 * called directly. Both check channels, rate and length before reserving sample memory, and pass
 * each sample through to_i16. Mono is copied to both sides, and channels after the second are
 * dropped. A failure is logged where it is found and comes back as nullptr.
 */
#include "platform/audio/sound_data.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "data/error_log.h"
#include "platform/file_ops.h"

namespace qdr {

namespace {

constexpr int64_t MAX_FILE_BYTES = 64LL * 1024 * 1024;

void log_bad(std::string_view what, std::string_view why) {
  std::string msg = "Unreadable sound file: ";
  msg += what;
  msg += " (";
  msg += why;
  msg += ")";
  log_error(msg);
}

// Built byte by byte, so neither the alignment of p nor the host's byte order matters.
uint32_t le32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

int16_t to_i16(double v) {
  // Only NaN differs from itself. It has to be caught here because clamp lets it through and
  // lround has no defined result for it.
  if (!(v == v)) return 0;
  v = std::clamp(v, -1.0, 1.0);
  return static_cast<int16_t>(std::lround(v * 32767.0));
}

// One sample of `bits` (PCM or float) at p as -1..1.
double read_sample(const unsigned char* p, int bits, bool is_float) {
  if (is_float) {
    if (bits == 32) {
      // The bits are copied into a float rather than cast through a pointer, and infinities or NaN
      // read as silence.
      uint32_t u = le32(p);
      float f;
      std::memcpy(&f, &u, 4);
      return std::isfinite(f) ? static_cast<double>(f) : 0.0;
    }
    uint64_t u = static_cast<uint64_t>(le32(p)) | (static_cast<uint64_t>(le32(p + 4)) << 32);
    double d;
    std::memcpy(&d, &u, 8);
    return std::isfinite(d) ? d : 0.0;
  }
  switch (bits) {
    case 8:
      // 8-bit WAV samples are unsigned with 128 as the zero line: 0 gives -1.0 and 255 gives about
      // 0.992.
      return (static_cast<int>(p[0]) - 128) / 128.0;
    case 16:
      return static_cast<int16_t>(le16(p)) / 32768.0;
    case 24: {
      // The three bytes go into the top of the word so that the right shift extends the sign: FF
      // FF FF becomes -256, then -1.
      int32_t v = static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 8 | static_cast<uint32_t>(p[1]) << 16 |
                                       static_cast<uint32_t>(p[2]) << 24) >> 8;
      return v / 8388608.0;
    }
    default:
      return static_cast<int32_t>(le32(p)) / 2147483648.0;
  }
}

}  // namespace

SoundRef decode_wav(std::string_view bytes, std::string_view what) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  if (n < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0) {
    log_bad(what, "not a RIFF WAVE file");
    return nullptr;
  }
  bool have_fmt = false;
  int fmt_tag = 0, channels = 0, bits = 0;
  uint32_t rate = 0, block_align = 0;
  const unsigned char* data = nullptr;
  size_t data_len = 0;
  bool sampler_loop = false;
  size_t off = 12;
  // Requiring a full 8-byte chunk header keeps body within n, so the unsigned n - body below
  // cannot wrap.
  while (off + 8 <= n) {
    const unsigned char* id = b + off;
    const size_t len = le32(b + off + 4);
    const size_t body = off + 8;
    const size_t avail = n - body;
    if (std::memcmp(id, "fmt ", 4) == 0) {
      if (len < 16 || len > avail) {
        log_bad(what, "bad fmt chunk");
        return nullptr;
      }
      fmt_tag = le16(b + body);
      channels = le16(b + body + 2);
      rate = le32(b + body + 4);
      block_align = le16(b + body + 12);
      bits = le16(b + body + 14);
      // The length of 40 covers the whole extensible header; the first two bytes of its sub-format
      // hold the plain tag, 1 for PCM or 3 for float.
      if (fmt_tag == 0xFFFE && len >= 40) fmt_tag = le16(b + body + 24);  // extensible: the sub-format
      have_fmt = true;
    } else if (std::memcmp(id, "data", 4) == 0) {
      data = b + body;
      data_len = std::min(len, avail);  // a truncated or streamed file keeps what is there
    } else if (std::memcmp(id, "smpl", 4) == 0 && len >= 36 && len <= avail) {
      // Byte 28 holds the number of loops. The loop points are not read, so one or more loops
      // simply set the flag for the whole sound.
      sampler_loop = le32(b + body + 28) > 0;
    }
    // A chunk that claims more than the file holds ends the walk, but only after the data branch
    // has kept the bytes present.
    if (len > avail) break;
    // RIFF pads chunks to an even size, so a length of 5 advances by 6.
    off = body + len + (len & 1);
  }
  if (!have_fmt || !data) {
    log_bad(what, "missing fmt or data chunk");
    return nullptr;
  }
  const bool is_float = fmt_tag == 3;
  const bool bits_ok = is_float ? (bits == 32 || bits == 64) : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
  if ((fmt_tag != 1 && fmt_tag != 3) || !bits_ok) {
    log_bad(what, "unsupported sample format");
    return nullptr;
  }
  // block_align must match the other fields, for example 4 for 16-bit stereo. This also makes it
  // non-zero for the division below and keeps both channel reads inside their frame.
  if (channels < 1 || channels > 8 || rate < static_cast<uint32_t>(SoundData::MIN_RATE) ||
      rate > static_cast<uint32_t>(SoundData::MAX_RATE) || block_align != static_cast<uint32_t>(channels * bits / 8)) {
    log_bad(what, "inconsistent header");
    return nullptr;
  }
  // Integer division drops a partial last frame: 10 bytes at 4 per frame give 2 frames.
  const int64_t frames = static_cast<int64_t>(data_len / block_align);
  if (frames > SoundData::MAX_FRAMES) {
    log_bad(what, "too long");
    return nullptr;
  }
  auto sound = std::make_shared<SoundData>();
  sound->format = SoundData::Format::WAV;
  sound->sample_rate = static_cast<int>(rate);
  sound->loop = sampler_loop;
  sound->samples.resize(static_cast<size_t>(frames) * 2);
  const int step = bits / 8;
  for (int64_t f = 0; f < frames; ++f) {
    const unsigned char* p = data + static_cast<size_t>(f) * block_align;
    const double l = read_sample(p, bits, is_float);
    const double r = channels > 1 ? read_sample(p + step, bits, is_float) : l;
    sound->samples[static_cast<size_t>(f) * 2] = to_i16(l);
    sound->samples[static_cast<size_t>(f) * 2 + 1] = to_i16(r);
  }
  return sound;
}

namespace {

struct MemReader {
  std::string_view bytes;
  size_t pos = 0;
};

// Follows fread: it copies whole items only and returns their number, 0 at the end. The
// subtraction for left relies on pos staying within bytes, which mem_seek ensures.
size_t mem_read(void* ptr, size_t size, size_t nmemb, void* src) {
  auto* r = static_cast<MemReader*>(src);
  if (size == 0) return 0;
  const size_t want = size * nmemb;
  const size_t left = r->bytes.size() - r->pos;
  const size_t take = std::min(want, left) / size * size;
  std::memcpy(ptr, r->bytes.data() + r->pos, take);
  r->pos += take;
  return take / size;
}

// SEEK_SET leaves base at 0. A target outside the buffer returns -1 and keeps the old position;
// the exact end is allowed.
int mem_seek(void* src, ogg_int64_t offset, int whence) {
  auto* r = static_cast<MemReader*>(src);
  int64_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<int64_t>(r->pos);
  if (whence == SEEK_END) base = static_cast<int64_t>(r->bytes.size());
  const int64_t next = base + offset;
  if (next < 0 || next > static_cast<int64_t>(r->bytes.size())) return -1;
  r->pos = static_cast<size_t>(next);
  return 0;
}

long mem_tell(void* src) { return static_cast<long>(static_cast<MemReader*>(src)->pos); }

}  // namespace

SoundRef decode_ogg(std::string_view bytes, std::string_view what) {
  MemReader reader{bytes, 0};
  OggVorbis_File vf;
  // There is no close callback because the bytes belong to the caller. The reader is used through
  // a pointer, so it has to outlive vf.
  ov_callbacks cb{mem_read, mem_seek, nullptr, mem_tell};
  if (ov_open_callbacks(&reader, &vf, nullptr, 0, cb) != 0) {
    log_bad(what, "not an Ogg Vorbis stream");
    return nullptr;
  }
  const vorbis_info* info = ov_info(&vf, -1);
  const int channels = info ? info->channels : 0;
  const long rate = info ? info->rate : 0;
  const ogg_int64_t total = ov_pcm_total(&vf, -1);
  if (channels < 1 || channels > 8 || rate < SoundData::MIN_RATE || rate > SoundData::MAX_RATE ||
      total > SoundData::MAX_FRAMES) {
    ov_clear(&vf);
    log_bad(what, "unsupported or too long");
    return nullptr;
  }
  auto sound = std::make_shared<SoundData>();
  sound->format = SoundData::Format::OGG;
  sound->sample_rate = static_cast<int>(rate);
  // total is negative when the library cannot tell the length, and a cast to size_t would then ask
  // for a huge reserve.
  if (total > 0) sound->samples.reserve(static_cast<size_t>(total) * 2);
  int section = 0;
  for (;;) {
    float** pcm = nullptr;
    const long got = ov_read_float(&vf, &pcm, 4096, &section);
    // A hole is a gap in the data after which decoding can go on; other negative results end the
    // load.
    if (got == OV_HOLE) continue;
    if (got < 0) {
      ov_clear(&vf);
      log_bad(what, "corrupt stream");
      return nullptr;
    }
    if (got == 0) break;
    const vorbis_info* cur = ov_info(&vf, section);
    const int ch = cur ? cur->channels : channels;
    // The length is counted again as blocks arrive, so the limit holds whatever total reported.
    // Chained streams may change their channel count between sections, which is refused.
    if (ch != channels || sound->frames() + got > SoundData::MAX_FRAMES) {
      ov_clear(&vf);
      log_bad(what, "changing or too long stream");
      return nullptr;
    }
    for (long i = 0; i < got; ++i) {
      sound->samples.push_back(to_i16(pcm[0][i]));
      sound->samples.push_back(to_i16(pcm[ch > 1 ? 1 : 0][i]));
    }
  }
  ov_clear(&vf);
  return sound;
}

SoundRef load_sound_file(const std::string& path, std::string stem) {
  std::string bytes;
  if (!FileOps::current().read_file(path, bytes, MAX_FILE_BYTES)) {
    log_bad(path, "cannot read or too large");
    return nullptr;
  }
  SoundRef decoded;
  auto ends_with = [&](std::string_view ext) {
    return path.size() >= ext.size() && path.compare(path.size() - ext.size(), ext.size(), ext) == 0;
  };
  if (ends_with(".wav")) {
    decoded = decode_wav(bytes, path);
  } else if (ends_with(".ogg")) {
    decoded = decode_ogg(bytes, path);
  } else {
    log_bad(path, "no decoder for this format");
    return nullptr;
  }
  if (!decoded) return nullptr;
  // Casting const away is valid because the decoders create a non-const SoundData, and nobody else
  // holds this one yet.
  auto named = std::const_pointer_cast<SoundData>(decoded);
  named->stem = std::move(stem);
  return named;
}

}  // namespace qdr
