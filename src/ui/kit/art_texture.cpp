/*
 * Turns skill, sub-skill and law branch ids into icons and display names. A talent id becomes a
 * skill's icon path, AssetStore supplies that picture, and a sub-skill listed in the loaded data
 * gets a badge showing its position in the list. Finished badges stay in one mutex-guarded map
 * keyed by id alone, so changed skill data or art does not show in them until clear_cache() runs.
 */
#include "ui/kit/art_texture.h"

#include <QMutex>
#include <QMutexLocker>
#include <QPainter>

#include <map>

#include "data/data_loader.h"
#include "platform/locale_mgr.h"
#include "ui/kit/asset_store.h"
#include "ui/kit/sprite_cache.h"

namespace qdr {

namespace {

QMutex& badge_mutex() {
  static QMutex m;
  return m;
}
std::map<QString, QImage>& expert_icons() {
  static std::map<QString, QImage> icons;
  return icons;
}

// The first skill whose `subs` holds `sub_id`, with the position there; nullptr when none.
const ojson* skill_holding(const DataLoader& data, const std::string& sub_id, int* branch) {
  for (const ojson& rec : data.skills.records()) {
    const ojson* subs = read_arr(rec, "subs");
    if (!subs) continue;
    for (size_t i = 0; i < subs->size(); ++i) {
      // The type test must come first: get<std::string>() throws on a value that is not a string.
      if ((*subs)[i].is_string() && (*subs)[i].get<std::string>() == sub_id) {
        if (branch) *branch = static_cast<int>(i);
        return &rec;
      }
    }
  }
  return nullptr;
}

}  // namespace

const std::vector<std::pair<QString, QString>>& ArtTexture::SUB_PREFIX_TO_SKILL() {
  static const std::vector<std::pair<QString, QString>> table = {
      {"SUB_LOG_", "SK_LOGISTICS"},  {"SUB_PATH_", "SK_PATHFIND"},   {"SUB_EST_", "SK_ESTATES"},
      {"SUB_SCOUT_", "SK_SCOUTING"}, {"SUB_OFF_", "SK_OFFENSE"},     {"SUB_ARM_", "SK_ARMORER"},
      {"SUB_ARC_", "SK_ARCHERY"},    {"SUB_TAC_", "SK_TACTICS"},     {"SUB_RES_", "SK_RESISTANCE"},
      {"SUB_ART_", "SK_ARTILLERY"},  {"SUB_WIS_", "SK_WISDOM"},      {"SUB_INT_", "SK_INTEL"},
      {"SUB_SOR_", "SK_SORCERY"},    {"SUB_INF_", "SK_INFRA_M"},     {"SUB_DIF_", "SK_DIFF_M"},
      {"SUB_RED_", "SK_RED_ALIGN_M"}, {"SUB_ALG_", "SK_RED_ALIGN_M"},
  };
  return table;
}

QImage ArtTexture::load_image(const QString& path) {
  if (path.isEmpty()) return {};
  return AssetStore::instance().image(path).image;
}

QString ArtTexture::talent_icon_path(const QString& id, const DataLoader* data) {
  auto icon = [](const QString& skill) {
    // An id with unsafe characters yields an empty path, which falls back to the wisdom icon.
    const QString p = AssetStore::id_path(QStringLiteral("assets/icons/%1.png"), skill);
    return p.isEmpty() ? QStringLiteral("assets/icons/SK_WISDOM.png") : p;
  };
  if (id.startsWith("SK_")) return icon(id);
  if (data) {
    if (const ojson* rec = skill_holding(*data, id.toStdString(), nullptr))
      return icon(QString::fromStdString(read_str(*rec, "id")));
  }
  // Reached without a loader or when no record lists the id: SUB_OFF_CRIT_DMG matches SUB_OFF_ and
  // takes the SK_OFFENSE icon.
  for (const auto& [prefix, skill] : SUB_PREFIX_TO_SKILL())
    if (id.startsWith(prefix)) return icon(skill);
  return icon(QStringLiteral("SK_WISDOM"));
}

QImage ArtTexture::badged(const QImage& icon, int branch) {
  if (icon.isNull()) return {};
  // Stretched to exactly 96 x 96 because the badge below is drawn at fixed coordinates.
  QImage img = SpriteCache::resize_hq(icon.convertToFormat(QImage::Format_RGBA8888), QSize(96, 96), Qt::IgnoreAspectRatio)
                   .convertToFormat(QImage::Format_RGBA8888);
  const QColor accent = branch == 0 ? QColor("#B1EBFF") : QColor("#FFDA8D");
  QPainter p(&img);
  p.fillRect(QRect(54, 58, 42, 38), QColor("#0D1725"));
  p.fillRect(QRect(58, 62, 34, 30), accent);
  p.fillRect(QRect(62, 66, 26, 22), QColor("#172637"));
  // Draws branch + 1 bars, centred on x = 75. Branch 1 starts them at 67 and 77; branch 3 starts
  // them at 57, 67, 77 and 87, still within the badge's 54 to 95.
  for (int b = 0; b <= branch; ++b) p.fillRect(QRect(72 - 5 * branch + 10 * b, 70, 6, 14), accent);
  return img;
}

QImage ArtTexture::talent_icon_for(const QString& id, const DataLoader* data) {
  const QImage plain = load_image(talent_icon_path(id, data));
  // Returning here keeps a missing picture out of the badge map, so a later call can try again.
  if (plain.isNull() || !data || !id.startsWith("SUB_")) return plain;
  {
    // Held for the look-up only, so painting a badge does not block other threads.
    QMutexLocker lock(&badge_mutex());
    auto it = expert_icons().find(id);
    if (it != expert_icons().end()) return it->second;
  }
  int branch = 0;
  // A sub-skill that no record lists has no position to show and keeps its skill's plain icon.
  if (!skill_holding(*data, id.toStdString(), &branch)) return plain;
  // Very long skill lists would paint bars off the icon: the badge has room for a few.
  const QImage out = badged(plain, std::min(branch, 3));
  if (out.isNull()) return plain;
  QMutexLocker lock(&badge_mutex());
  // If two threads painted the same badge, emplace keeps the first and both return it.
  return expert_icons().emplace(id, out).first->second;
}

QImage ArtTexture::law_icon_for(const QString& branch) {
  // No loader is needed, since SK_ ids are resolved before the data is consulted.
  if (branch == "ECON") return load_image(talent_icon_path("SK_ESTATES", nullptr));
  if (branch == "WAR") return load_image(talent_icon_path("SK_OFFENSE", nullptr));
  if (branch == "DEF") return load_image(talent_icon_path("SK_ARMORER", nullptr));
  return {};
}

QString ArtTexture::talent_branch_name(const ojson& skill, const QString& sub_id, const QString& locale) {
  if (LocaleMgr* lm = LocaleMgr::instance()) {
    const QString name = lm->t_entity(sub_id, QString());
    // A name equal to the id counts as untranslated, and the skill record is tried next.
    if (!name.isEmpty() && name != sub_id) return name;
  }
  const std::string sid = sub_id.toStdString();
  if (const ojson* subs = read_arr(skill, "subs")) {
    for (size_t i = 0; i < subs->size(); ++i) {
      if (!(*subs)[i].is_string() || (*subs)[i].get<std::string>() != sid) continue;
      const ojson* names = read_arr(skill, locale.startsWith("zh") ? "sub_names_zh" : "sub_names_en");
      // Names are matched to subs by index, so a shorter list or an empty entry falls through to
      // the id.
      if (names && i < names->size() && (*names)[i].is_string()) {
        const QString n = QString::fromStdString((*names)[i].get<std::string>());
        if (!n.isEmpty()) return n;
      }
      break;
    }
  }
  // Last resort: SUB_OFF_CRIT_DMG is shown as OFF_CRIT_DMG.
  return sub_id.startsWith("SUB_") ? sub_id.mid(4) : sub_id;
}

void ArtTexture::clear_cache() {
  QMutexLocker lock(&badge_mutex());
  // Drops only the badged icons; the plain pictures stay cached in AssetStore.
  expert_icons().clear();
}

}  // namespace qdr
