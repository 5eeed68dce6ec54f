#pragma once
// TownBuildPage: the drawer's build page — one card per building with its cost, shortfall and
// state, the one-column view of a focused building, and the build confirmation. It owns its
// cards' host and grid and which buildings can be built now; it reads the town through the
// view and builds through the campaign's named action.

#include <QString>
#include <map>

class QGridLayout;
class QImage;
class QVBoxLayout;
class QWidget;

namespace qdr {

class TownView;
struct TownContext;

class TownBuildPage {
 public:
  explicit TownBuildPage(TownView& view) : _v(view) {}

  void make(QWidget* parent, QVBoxLayout* box);
  void refresh(const TownContext& ctx);
  // One column with only the focused building, two columns of every card without.
  void apply_focus();
  void scroll_to_focus(const QString& kind);
  QWidget* host() const { return _host; }
  // Whether each building shown can be built now (the landmarks' badges read it).
  const std::map<QString, bool>& available() const { return _available; }
  bool can_build(const QString& kind) const {
    const auto it = _available.find(kind);
    return it != _available.end() && it->second;
  }
  static QString effect_summary(const QString& kind, const TownContext& ctx);
  // The art tier (1-3) a building's level shows.
  static int visual_tier(const QString& kind, const TownContext& ctx);

 private:
  QImage _icon(const QString& kind, const QString& art_id, const TownContext& ctx);
  void _add_card(const QString& kind, const QString& label_text, bool is_disabled, const QString& art_id = {},
                 bool is_completed = false, const QString& block_reason = {}, const QString& extra_cost_tag = {});
  void _prompt_confirm(const QString& kind, const QImage& icon, const QString& raw_title, const QString& cost_summary,
                       bool can_build_now = true, bool is_completed = false, const QString& status_text = {},
                       const QString& colored_cost = {});
  void _celebrate(const QString& kind);

  TownView& _v;
  QWidget* _host = nullptr;
  QGridLayout* _grid = nullptr;
  std::map<QString, bool> _available;
};

}  // namespace qdr
