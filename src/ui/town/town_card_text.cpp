// The card text the town's pages share.

#include "ui/town/town_card_text.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <algorithm>

#include "ui/kit/cyber_theme.h"
#include "ui/kit/ui_text.h"

namespace qdr::town_card {

using ui::tr_key;

QString rich_span(const QString& color, const QString& text) {
  static const QRegularExpression hex("^#[0-9A-Fa-f]{6}$");
  const QString c = hex.match(color).hasMatch() ? color : QString("#E2E8F0");
  return QString("<span style=\"color:%1\">%2</span>").arg(c, text.toHtmlEscaped());
}

QString bb_safe(const QString& text) {
  // Our markup is bracketed; a bracket inside a name or translation stays a literal character.
  QString out = text;
  out.replace('[', QChar(0xFF3B));
  out.replace(']', QChar(0xFF3D));
  return out;
}

void clear_grid(QLayout* grid) {
  // Controls go out of the layout at once and are freed later: a press handler may be
  // running inside one of them.
  while (grid->count() > 0) {
    QLayoutItem* it = grid->takeAt(0);
    if (QWidget* w = it->widget()) {
      w->hide();
      w->setProperty("qdr_retired", true);
      w->deleteLater();
    }
    delete it;
  }
}

void attach_rich_text(QPushButton* card, const QString& rich, int font_px, int side_margin, int icon_w, int icon_gap,
                      bool has_icon, QObject* resize_filter) {
  auto* label = new QLabel(card);
  label->setObjectName("TownCardText");
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  // Our own cost markup, built from escaped fragments with #RRGGBB colours only.
  label->setTextFormat(Qt::RichText);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
  label->setFont(CyberTheme::ui_font(font_px));
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, QColor("#E2E8F0"));
  label->setPalette(pal);
  label->setText(rich);
  const int left = side_margin + (has_icon ? icon_w + icon_gap : 0);
  label->setProperty("qdr_inset", QRect(left, 4, side_margin, 4));
  // Kept over the whole card, less the insets, as the card resizes.
  card->installEventFilter(resize_filter);
  label->setGeometry(left, 4, std::max(1, card->width() - left - side_margin), std::max(1, card->height() - 8));
  // The height its kind asks for; the resize filter adds only what wrapped lines need.
  const int base = card->minimumHeight();
  card->setProperty("qdr_card_h", base);
  card->setProperty("qdr_card_px", font_px);
  card->setFixedHeight(base);
}

void append_shortfall(QStringList& list, const QString& code, int64_t required, int64_t owned) {
  if (required > owned) list << QString("%1 %2").arg(required - owned).arg(tr_key("RES_" + code));
}

QLabel* plain_label(QWidget* parent, const QString& color) {
  auto* l = new QLabel(parent);
  l->setTextFormat(Qt::PlainText);
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, QColor(color));
  l->setPalette(pal);
  return l;
}

}  // namespace qdr::town_card
