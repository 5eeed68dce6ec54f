// qdr curated ...: the curated map pack as the game chooses it, and its map thumbnails.

#include <zlib.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/curated_map_service.h"
#include "platform/user_paths.h"
#include "tools/qdr/qdr_command.h"

namespace {

using qdr::CuratedMapService;
using qdr::ojson;
namespace cli = qdr::cli;

// Lists the curated maps the service has chosen and draws one map's thumbnail as a PNG. Each
// command installs the optional user directory first, then sets the service's static data_dir and
// resets it, and only then asks for maps, because the service keeps its state in statics shared by
// all callers. A thumbnail goes from map JSON to an RGBA image to PNG bytes assembled here, with
// zlib supplying both the compression and the chunk checksums.
struct UserDirOption {
  explicit UserDirOption(const cli::Args& args) {
    if (auto dir = args.get("user-dir")) {
      paths = std::make_unique<qdr::FixedUserPaths>(*dir);
      use = std::make_unique<qdr::ScopedSeam<qdr::UserPaths>>(*paths);
    }
  }
  // Members are destroyed in reverse order, so `use` must stay declared after `paths`: the seam
  // ends before the object it refers to is freed.
  std::unique_ptr<qdr::FixedUserPaths> paths;
  std::unique_ptr<qdr::ScopedSeam<qdr::UserPaths>> use;
};

// PNG integers are big-endian: 258 is written as the bytes 0, 0, 1, 2.
void put_u32(std::string& out, uint32_t v) {
  out += static_cast<char>(v >> 24);
  out += static_cast<char>(v >> 16);
  out += static_cast<char>(v >> 8);
  out += static_cast<char>(v);
}

// The length counts the data alone, but the checksum covers type and data, which is why the two
// are joined in body first. Exactly four characters are read from type. An empty IEND chunk still
// takes 12 bytes: length, type and checksum.
void put_chunk(std::string& out, const char* type, const std::string& data) {
  put_u32(out, static_cast<uint32_t>(data.size()));
  std::string body(type, 4);
  body += data;
  out += body;
  put_u32(out, static_cast<uint32_t>(
                   crc32(0L, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

// An 8-bit RGBA PNG; empty when compression fails.
std::string encode_png(const qdr::RgbaImage& img) {
  std::string raw;
  // Four bytes a pixel, and each row gains one filter byte in raw: a 10 by 2 image needs 2 * 41 =
  // 82 bytes.
  const size_t row = static_cast<size_t>(img.width) * 4;
  raw.reserve((row + 1) * static_cast<size_t>(img.height));
  for (int y = 0; y < img.height; ++y) {
    raw += '\0';  // no filter
    raw.append(reinterpret_cast<const char*>(img.pixels.data()) + static_cast<size_t>(y) * row, row);
  }
  // packed_len goes into compress2 as the buffer's capacity and comes back as the length used, so
  // the string must be cut to it afterwards.
  uLongf packed_len = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packed_len, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_len, reinterpret_cast<const Bytef*>(raw.data()),
                static_cast<uLong>(raw.size()), 9) != Z_OK)
    return {};
  packed.resize(packed_len);
  std::string out("\x89PNG\r\n\x1a\n", 8);
  std::string ihdr;
  put_u32(ihdr, static_cast<uint32_t>(img.width));
  put_u32(ihdr, static_cast<uint32_t>(img.height));
  // The explicit length keeps the zero bytes; built from the bare literal, the string would end
  // after two bytes and the header would be too short.
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter set, no interlace
  put_chunk(out, "IHDR", ihdr);
  put_chunk(out, "IDAT", packed);
  put_chunk(out, "IEND", "");
  return out;
}

const char* source_name(CuratedMapService::Source s) {
  switch (s) {
    case CuratedMapService::Source::BUILTIN:
      return "builtin";
    case CuratedMapService::Source::CACHE:
      return "cache";
    // NONE and a value outside the enumerators both fall through to the final return.
    case CuratedMapService::Source::NONE:
      break;
  }
  return "none";
}

int cmd_list(const std::vector<std::string>& argv) {
  cli::Args args(argv);
  if (!args.ok() || !args.positionals().empty()) {
    std::fprintf(stderr, "usage: qdr curated list [--user-dir DIR] [--data DIR]\n");
    return cli::EXIT_USAGE;
  }
  UserDirOption user_dir(args);
  CuratedMapService::data_dir = args.data_dir();
  CuratedMapService::_reset();
  const auto& maps = CuratedMapService::get_maps();
  std::printf("pack_version=%s pack_sha256=%s source=%s maps=%zu dropped=%d\n",
              CuratedMapService::get_pack_version().c_str(), CuratedMapService::get_pack_sha256().c_str(),
              source_name(CuratedMapService::_source), maps.size(), CuratedMapService::_dropped);
  for (const ojson& m : maps) {
    std::printf("map id=%s sort_order=%lld recommended=%s width=%lld height=%lld\n", qdr::read_str(m, "id").c_str(),
                static_cast<long long>(qdr::read_int(m, "sort_order", 999)),
                qdr::read_bool(m, "recommended", false) ? "true" : "false",
                static_cast<long long>(qdr::read_int(m, "width", 0)),
                static_cast<long long>(qdr::read_int(m, "height", 0)));
  }
  // An empty pack still prints its summary line, but the exit code reports failure.
  return maps.empty() ? cli::EXIT_FAILED : cli::EXIT_OK;
}

int cmd_thumb(const std::vector<std::string>& argv) {
  cli::Args args(argv);
  auto px = args.get_int("px");
  // --px may be absent, but when given it must lie in 0 to 1000. That check also makes the later
  // narrowing to int lossless.
  if (!args.ok() || !args.positionals().empty() || !args.has("id") || !args.has("out") ||
      (px && (*px < 0 || *px > 1000))) {
    std::fprintf(stderr, "usage: qdr curated thumb --id ID [--px N] --out FILE.png [--user-dir DIR] [--data DIR]\n");
    return cli::EXIT_USAGE;
  }
  UserDirOption user_dir(args);
  CuratedMapService::data_dir = args.data_dir();
  CuratedMapService::_reset();
  const ojson map = CuratedMapService::get_map_by_id(args.get_or("id", ""));
  // An unknown id gives an empty map and skips the drawing, so it ends in the same no_thumbnail
  // answer as a map that cannot be drawn. Without --px the value 4 is used.
  auto img = map.empty() ? nullptr : CuratedMapService::build_thumbnail(map, px ? static_cast<int>(*px) : 4);
  if (!img) {
    std::printf("no_thumbnail\n");
    return cli::EXIT_FAILED;
  }
  const std::string png = encode_png(*img);
  const std::string out = args.get_or("out", "");
  // Failed compression arrives as an empty string and is stopped here, before the output file is
  // touched.
  if (png.empty() || !cli::write_text_file(out, png)) {
    std::fprintf(stderr, "qdr curated: cannot write %s\n", out.c_str());
    return cli::EXIT_FAILED;
  }
  std::printf("width=%d height=%d\n", img->width, img->height);
  return cli::EXIT_OK;
}

QDR_COMMAND("curated list",
            "curated list [--user-dir DIR]   the curated map pack the game would use, one line per map", cmd_list);
QDR_COMMAND("curated thumb",
            "curated thumb --id ID [--px N] --out FILE.png [--user-dir DIR]   draw a curated map's thumbnail",
            cmd_thumb);

}  // namespace
