#pragma once
// The living layer of "silicon_v4": weather motes over revealed land and pulsing lights with
// sparks, repainted 15 times a second and frozen in low-power mode. It owns the frame's weather
// anchors and lights (the canvas's draw pass refills them), the layer's clock and whether the
// layer is on; it reads the map and the camera through the canvas.

#include <QColor>
#include <QPointF>

#include <vector>

class QPainter;

namespace qdr {

class WorldMapCanvas;

class WorldAtmosphere {
 public:
  struct Light {
    QPointF at;
    double radius = 0.0;
    QColor color;
    double phase = 0.0;
  };
  struct WeatherAnchor {
    double x = 0.0;
    double y = 0.0;
    int look = 0;
    double phase = 0.0;
  };

  explicit WorldAtmosphere(WorldMapCanvas& canvas) : _c(canvas) {}

  // Turns the layer on for a newly bound ground (off again by hide()).
  void setup();
  void hide() { _shown = false; }
  bool shown() const { return _shown; }
  // Runs the clock; only a new 15 Hz tick repaints the layer.
  void advance(double seconds);
  // Drops the frame's anchors and lights before the draw pass gathers them again.
  void begin_frame() {
    _lights.clear();
    _weather.clear();
  }
  // Weather anchors over the revealed land in view, at tile size `t` (none below 38).
  void cache_weather(double t);
  // A light at a screen point; none on a fogged cell.
  void add_light(QPointF centre, double radius, const QColor& color);
  void draw(QPainter& p) const;

  double time() const { return _time; }
  void set_time(double t) { _time = t; }
  // Forgets the last tick, so the next advance repaints.
  void reset_tick() { _tick = -1; }
  const std::vector<Light>& lights() const { return _lights; }
  void set_lights(std::vector<Light> lights) { _lights = std::move(lights); }
  const std::vector<WeatherAnchor>& weather() const { return _weather; }
  void clear_weather() { _weather.clear(); }

 private:
  static bool _low_power();
  void _draw_mote(QPainter& p, QPointF at, double r, const QColor& tint, double alpha) const;

  WorldMapCanvas& _c;
  bool _shown = false;
  bool _enabled = true;
  double _time = 0.0;
  int _tick = -1;
  std::vector<Light> _lights;
  std::vector<WeatherAnchor> _weather;
};

}  // namespace qdr
