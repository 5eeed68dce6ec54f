#pragma once
// A plain picture of 8-bit RGBA pixels, row by row, for pictures the services draw themselves
// (the interface turns it into a texture; tools write it as PNG).

#include <cstdint>
#include <vector>

namespace qdr {

struct Rgba8 {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Rgba8&) const = default;
};

struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // width * height * 4 bytes

  RgbaImage() = default;
  RgbaImage(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0) {}

  Rgba8 pixel(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return Rgba8{pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
  }
  // Fills the rectangle, clipped to the picture.
  void fill_rect(int64_t x, int64_t y, int64_t w, int64_t h, Rgba8 c) {
    const int64_t x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
    const int64_t x1 = x + w > width ? width : x + w, y1 = y + h > height ? height : y + h;
    for (int64_t yy = y0; yy < y1; ++yy) {
      uint8_t* row = pixels.data() + static_cast<size_t>(yy) * static_cast<size_t>(width) * 4;
      for (int64_t xx = x0; xx < x1; ++xx) {
        uint8_t* p = row + static_cast<size_t>(xx) * 4;
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = c.a;
      }
    }
  }
};

}  // namespace qdr
