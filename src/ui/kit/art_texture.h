#pragma once
// ArtTexture (also reached as Art): pictures from the asset folders and the talent icons — the
// icon of a skill, a sub-skill's icon with its branch badge (one cyan bar for a skill's first
// sub-skill, two gold bars for the second), the icon of a law branch and a sub-skill's name in
// the current language. Badged icons are made once per sub-skill and kept.
//
//   QImage icon = ArtTexture::talent_icon_for("SUB_OFF_CRIT_DMG", &loader);
//   QString name = ArtTexture::talent_branch_name(skill_record, "SUB_OFF_CRIT_DMG", "en");

#include <QImage>
#include <QString>

#include <string>
#include <utility>
#include <vector>

#include "data/json_util.h"

namespace qdr {

class DataLoader;

class ArtTexture {
 public:
  ArtTexture() = delete;

  // Sub-skill id prefix -> skill id, tested in this order.
  static const std::vector<std::pair<QString, QString>>& SUB_PREFIX_TO_SKILL();

  // The picture at an asset path (under the asset roots); null when missing or unreadable.
  static QImage load_image(const QString& path);
  static QString talent_icon_path(const QString& id, const DataLoader* data);
  static QImage talent_icon_for(const QString& id, const DataLoader* data);
  // "ECON", "WAR" or "DEF"; null for any other branch.
  static QImage law_icon_for(const QString& branch);
  static QString talent_branch_name(const ojson& skill, const QString& sub_id, const QString& locale);

  // The badge painted on a 96 x 96 picture for branch `branch` (0 = first sub-skill).
  static QImage badged(const QImage& icon, int branch);
  static void clear_cache();
};

using Art = ArtTexture;

}  // namespace qdr
