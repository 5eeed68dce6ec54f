// qdr-ui-bench card: the unit card's costs. Scenarios: open (build and first refresh), stage
// (two versions at 936 x 566, one frame), portrait (a 512-px lighting frame), bake (one mesh).

#include <QCoreApplication>
#include <QDir>
#include <QWidget>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "data/data_loader.h"
#include "tools/ui_bench/ui_bench.h"
#include "ui/cards/hero_portrait.h"
#include "ui/cards/unit_details.h"
#include "ui/cards/unit_stage.h"

namespace qdr::uibench {
namespace {

QString art_root() { return QString::fromUtf8(QDR_GENERATED_ASSET_DIR) + "/assets"; }

QImage unit_art(const std::string& id) { return QImage(art_root() + "/units/" + QString::fromStdString(id) + ".png"); }

// Wall time, or with --cpu the calling thread's processor time (a loaded machine's scheduling
// noise left out; painting work handed to Qt's thread pool is then not counted).
bool g_cpu = false;

double thread_cpu_ms() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

struct Stopwatch {
  QElapsedTimer wall;
  double cpu0 = 0;
  void start() {
    wall.start();
    cpu0 = thread_cpu_ms();
  }
};

double ms_since(const Stopwatch& t) {
  return g_cpu ? thread_cpu_ms() - t.cpu0 : static_cast<double>(t.wall.nsecsElapsed()) / 1e6;
}

int bench_card(const std::vector<std::string>& args) {
  const int runs = int_arg(args, "--runs", 200);
  g_cpu = std::find(args.begin(), args.end(), "--cpu") != args.end();
  const std::string unit = str_arg(args, "--unit", "FR_T7");
  const QString shots = QString::fromStdString(str_arg(args, "--shot", ""));
  const std::string data_dir = str_arg(args, "--data", DataLoader::DATA_DIR);
  // The card's lines are translated texts with arguments.
  BenchEnv env(data_dir);
  DataLoader data(data_dir);
  if (!data.load_all()) {
    std::fprintf(stderr, "cannot read the game data\n");
    return 1;
  }
  const ojson* base = data.units.find(unit + "_BASE");
  const ojson* upg = data.units.find(unit + "_UPG");
  if (!base || !upg) {
    std::fprintf(stderr, "no unit %s_BASE / %s_UPG\n", unit.c_str(), unit.c_str());
    return 2;
  }
  if (!shots.isEmpty()) QDir().mkpath(shots);

  // open: building the card, its first refresh and its first paint, pictures already decoded.
  {
    QWidget root;
    root.resize(1280, 720);
    root.show();
    auto* host = new QWidget(&root);
    const std::vector<std::string> roster = {unit + "_BASE", unit + "_UPG"};
    // Decode the pictures once, as the screens warm what they show.
    delete UnitDetails::show_unit(host, &data, unit + "_UPG", roster);
    std::vector<double> ms;
    for (int i = 0; i < std::max(5, runs / 10); ++i) {
      Stopwatch t;
      t.start();
      UnitDetails* card = UnitDetails::show_unit(host, &data, unit + "_UPG", roster);
      if (card) card->grab();  // layout and the first full paint
      ms.push_back(ms_since(t));
      delete card;
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    print_scenario("open", ms);
  }

  // stage: two versions side by side, one frame each run.
  {
    UnitStage stage;
    stage.resize(936, 566);
    stage.show();
    stage.present({*base, *upg}, {unit_art(unit + "_BASE"), unit_art(unit + "_UPG")});
    QImage frame(936, 566, QImage::Format_ARGB32_Premultiplied);
    // Warm the bakes of every step first, as binding the card does.
    for (int i = 0; i < 120; ++i) {
      stage.on_frame(1.0 / 60);
      frame.fill(QColor("#0b1324"));
      QPainter p(&frame);
      stage.draw(p, QSizeF(936, 566));
    }
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
      stage.on_frame(1.0 / 18);
      frame.fill(QColor("#0b1324"));
      Stopwatch t;
      t.start();
      QPainter p(&frame);
      stage.draw(p, QSizeF(936, 566));
      p.end();
      ms.push_back(ms_since(t));
    }
    print_scenario("stage", ms);
    if (!shots.isEmpty()) frame.save(shots + "/card_stage.png");
  }
  // bake: one deformation mesh of a 453-px picture.
  {
    std::vector<double> ms;
    const QImage pic = unit_art(unit + "_UPG").scaled(453, 453, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    for (int i = 0; i < runs; ++i) {
      UnitStage stage;
      stage.resize(453, 453);
      stage.present({*upg}, {pic}, true);
      stage.on_frame(0.25 + 0.01 * (i % 7));  // a swing away from rest
      QImage frame(453, 453, QImage::Format_ARGB32_Premultiplied);
      frame.fill(Qt::transparent);
      QPainter p(&frame);
      Stopwatch t;
      t.start();
      stage.draw(p, QSizeF(453, 453));
      ms.push_back(ms_since(t));
    }
    print_scenario("bake", ms);
  }
  // portrait: the lighting effect over a 512-px portrait.
  {
    const QString key = QString::fromStdString(str_arg(args, "--portrait", "safety_edict_arbiter"));
    const QImage art(art_root() + "/concepts/hero_" + key + ".jpg");
    auto fx = HeroPortrait::make_effect(key);
    if (!fx || art.isNull()) {
      std::fprintf(stderr, "no portrait %s\n", key.toUtf8().constData());
      return 2;
    }
    QImage frame(512, 512, QImage::Format_ARGB32_Premultiplied);
    const QImage plain = art.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
      fx->set_uniform("phase", i / 24.0);
      Stopwatch t;
      t.start();
      QPainter p(&frame);
      p.drawImage(0, 0, plain);
      fx->paint(p, QRectF(0, 0, 512, 512), QSizeF(art.size()));
      p.end();
      ms.push_back(ms_since(t));
    }
    print_scenario("portrait", ms);
    if (!shots.isEmpty()) frame.save(shots + "/card_portrait.png");
  }
  return 0;
}

}  // namespace

QDR_UI_BENCH("card", "[--runs N] [--unit FR_T7] [--portrait KEY] [--shot DIR] [--data DIR] [--cpu]", bench_card);

}  // namespace qdr::uibench
