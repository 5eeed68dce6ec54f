/*
 * Encodes stereo floats into an Ogg Vorbis stream held in memory. Header packets are written
 * first; then samples go to the analyser in chunks, finished blocks become packets, and packets
 * fill pages that are appended to the result. Once the input is used up, a zero-length write ends
 * the stream and the remaining pages are drained. The library states are cleared in the reverse
 * order of their setup, since later ones refer to earlier ones.
 */
#include "platform/audio/vorbis_encoder.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstring>

namespace qdr {

namespace {
void append_page(std::string& out, const ogg_page& page) {
  out.append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
  out.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
}
}  // namespace

std::string encode_ogg_vorbis(const std::vector<float>& interleaved, int sample_rate, float quality, int serial) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, 2, sample_rate, quality) != 0) {
    vorbis_info_clear(&vi);
    return {};
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, serial);

  std::string out;
  ogg_packet header, header_comm, header_code;
  vorbis_analysis_headerout(&vd, &vc, &header, &header_comm, &header_code);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &header_comm);
  ogg_stream_packetin(&os, &header_code);
  // Flushing forces out partly filled pages, so the audio starts on a fresh page, as Vorbis in Ogg
  // requires.
  ogg_page page;
  while (ogg_stream_flush(&os, &page) != 0) append_page(out, page);

  const long frames = static_cast<long>(interleaved.size() / 2);
  constexpr long CHUNK = 4096;
  long done = 0;
  bool eos = false;
  while (!eos) {
    // With 10000 frames the passes take 4096, 4096, 1808 and then 0; empty input goes straight to
    // the 0 pass.
    const long take = std::min(CHUNK, frames - done);
    if (take > 0) {
      float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(take));
      for (long i = 0; i < take; ++i) {
        buf[0][i] = interleaved[static_cast<size_t>(done + i) * 2];
        buf[1][i] = interleaved[static_cast<size_t>(done + i) * 2 + 1];
      }
      vorbis_analysis_wrote(&vd, static_cast<int>(take));
      done += take;
    } else {
      // Zero samples tell the encoder that the input has ended, so it can mark the last packet.
      vorbis_analysis_wrote(&vd, 0);
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op) != 0) {
        ogg_stream_packetin(&os, &op);
        while (!eos && ogg_stream_pageout(&os, &page) != 0) {
          append_page(out, page);
          if (ogg_page_eos(&page)) eos = true;
        }
      }
    }
    if (take <= 0 && !eos) {
      // Everything is written; flush what the stream still holds.
      while (ogg_stream_flush(&os, &page) != 0) {
        append_page(out, page);
        if (ogg_page_eos(&page)) eos = true;
      }
      // Set even if no page carried the end mark, so the outer loop is sure to finish.
      eos = true;
    }
  }
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

}  // namespace qdr
