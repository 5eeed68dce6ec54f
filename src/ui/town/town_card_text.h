#pragma once
// The card text the town's pages share: escaped rich-text fragments in #RRGGBB colours, the
// shortfall list, the rich label laid over a card, plain labels, and clearing a page's grid.

#include <QColor>
#include <QString>
#include <QStringList>
#include <cstdint>

class QLabel;
class QLayout;
class QObject;
class QPushButton;
class QWidget;

namespace qdr::town_card {

// One escaped fragment of a card's rich text, in a #RRGGBB colour.
QString rich_span(const QString& color, const QString& text);
// Text put into our bracket markup keeps its brackets as plain characters.
QString bb_safe(const QString& text);
// "<missing> <resource>" when `required` is more than `owned`.
void append_shortfall(QStringList& list, const QString& code, int64_t required, int64_t owned);
// The card's rich text over it beside its icon; `resize_filter` keeps it fitted as the card resizes.
void attach_rich_text(QPushButton* card, const QString& rich, int font_px, int side_margin, int icon_w, int icon_gap,
                      bool has_icon, QObject* resize_filter);
QLabel* plain_label(QWidget* parent, const QString& color = "#E2E8F0");
// Controls go out of the layout at once and are freed later: a press handler may be running
// inside one of them.
void clear_grid(QLayout* grid);

}  // namespace qdr::town_card
