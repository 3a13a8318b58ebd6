/*
 * Draws a package's picture from its entry: the icon text "+" gives a dashed tile with a cross,
 * any other text a gradient tile with that text centred. Both use the same outline, scale with
 * size and restore the painter's state afterwards.
 */
#include "packageicons.h"

#include "catalogue.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace {

// One colour per category page.
constexpr QRgb PageColours[CATALOGUE_PAGES] = {
    qRgb(52, 152, 219), qRgb(155, 89, 182), qRgb(231, 126, 34), qRgb(22, 160, 133),
    qRgb(233, 86, 120), qRgb(41, 128, 185), qRgb(192, 57, 43),  qRgb(39, 174, 96),
    qRgb(127, 140, 141), qRgb(243, 156, 18), qRgb(26, 188, 156), qRgb(44, 62, 80),
    qRgb(50, 200, 100),
};

QPainterPath tile(int size)
{
    // At size 100 the tile runs from 6 to 94 with a corner radius of 20.
    const qreal inset = size * 0.06;
    QPainterPath path;
    path.addRoundedRect(QRectF(inset, inset, size - 2 * inset, size - 2 * inset), size * 0.2,
                        size * 0.2);
    return path;
}

void paintPlaceholder(QPainter& p, int size)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QColor green(50, 200, 100);
    // Below a size of about 34 the outline would be thinner than one unit, so it is held at one.
    p.setPen(QPen(green, qMax(1.0, size * 0.03), Qt::DashLine));
    p.setBrush(QColor(50, 200, 100, 24));
    p.drawPath(tile(size));
    p.setPen(QPen(green, size * 0.09, Qt::SolidLine, Qt::RoundCap));
    const qreal c = size / 2.0;
    const qreal arm = size * 0.2;
    p.drawLine(QPointF(c - arm, c), QPointF(c + arm, c));
    p.drawLine(QPointF(c, c - arm), QPointF(c, c + arm));
    p.restore();
}

} // namespace

void paintPackageIcon(QPainter& p, const CatalogueEntry& entry, int size)
{
    if (entry.icon == "+") {
        paintPlaceholder(p, size);
        return;
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // A page number past the table wraps round to its first colours.
    const QColor base = QColor::fromRgb(PageColours[entry.page % CATALOGUE_PAGES]);
    QLinearGradient fill(0, 0, 0, size);
    fill.setColorAt(0, base.lighter(118));
    fill.setColorAt(1, base.darker(108));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(tile(size));

    const QString label = QString::fromStdString(entry.icon);
    QFont font(QStringLiteral("微软雅黑"));
    font.setBold(true);
    const int chars = int(label.size());
    // Longer labels get smaller type to fit the tile: at size 50, 17 pixels for up to two
    // characters and 13 beyond that.
    font.setPixelSize(int(size * (chars <= 2 ? 0.34 : 0.26)));
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, label);
    p.restore();
}
