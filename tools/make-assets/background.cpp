#include "assets.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace assets {
namespace {

constexpr int W = backgroundWidth;
constexpr int H = backgroundHeight;

// Rows the targets travel along: two shelves and the counter top.
constexpr int shelfTops[] = {124, 192};
constexpr int counterTop = 246;

constexpr int beamBottom = 12;
constexpr int awningBottom = 50;
constexpr int stripeWidth = 22;

void drawBackWall(QPainter& p, Prng& rng)
{
    const QColor planks[] = {QColor(226, 168, 104), QColor(214, 154, 92), QColor(234, 180, 116),
                             QColor(220, 160, 98)};
    constexpr int plankHeight = 16;
    for (int y = 40, row = 0; y < counterTop; y += plankHeight, ++row) {
        const QColor base = planks[rng.next() % 4];
        QLinearGradient shade(0, y, 0, y + plankHeight);
        shade.setColorAt(0.0, base.lighter(108));
        shade.setColorAt(1.0, base.darker(108));
        p.fillRect(0, y, W, plankHeight, shade);

        // Grain: a few faint wavy lines along the plank.
        p.setBrush(Qt::NoBrush);
        for (int g = 0; g < 3; ++g) {
            const double gy = y + 3 + rng.range(0, plankHeight - 6);
            const double phase = rng.range(0, 6.28);
            const double wave = rng.range(0.4, 1.4);
            QPainterPath grain;
            grain.moveTo(0, gy);
            for (int x = 8; x <= W; x += 8)
                grain.lineTo(x, gy + wave * std::sin(phase + x * 0.045));
            p.setPen(QPen(QColor(150, 92, 46, 70), 1));
            p.drawPath(grain);
        }

        // Seam under each plank and staggered butt joints with nails.
        p.fillRect(0, y + plankHeight - 1, W, 1, QColor(128, 74, 36));
        const int offset = (row % 2) ? 40 : 100;
        for (int jx = offset; jx < W; jx += 120) {
            p.fillRect(jx, y, 1, plankHeight - 1, QColor(128, 74, 36));
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(90, 60, 40));
            p.drawEllipse(QPointF(jx - 4, y + 4), 1.2, 1.2);
            p.drawEllipse(QPointF(jx + 4, y + plankHeight - 5), 1.2, 1.2);
        }
    }

    // Painted stars between the rows, to liven the wall without hiding targets.
    auto star = [&](QPointF c, double r, const QColor& colour) {
        QPainterPath path;
        for (int i = 0; i < 10; ++i) {
            const double a = -M_PI / 2 + i * M_PI / 5;
            const double rr = (i % 2) ? r * 0.45 : r;
            const QPointF pt(c.x() + rr * std::cos(a), c.y() + rr * std::sin(a));
            if (i == 0)
                path.moveTo(pt);
            else
                path.lineTo(pt);
        }
        path.closeSubpath();
        p.setPen(QPen(QColor(160, 90, 30), 1.2));
        p.setBrush(colour);
        p.drawPath(path);
    };
    for (int i = 0; i < 5; ++i) {
        const double x = 78 + i * 49;
        star(QPointF(x, 80), 6, i % 2 ? QColor(255, 236, 120) : QColor(120, 200, 255));
        star(QPointF(x + 24, 158), 5, i % 2 ? QColor(140, 230, 140) : QColor(255, 236, 120));
    }

    // Shade under the awning.
    QLinearGradient shadow(0, awningBottom, 0, awningBottom + 26);
    shadow.setColorAt(0.0, QColor(40, 16, 0, 120));
    shadow.setColorAt(1.0, QColor(40, 16, 0, 0));
    p.fillRect(0, awningBottom, W, 26, shadow);
}

void drawShelf(QPainter& p, int top)
{
    QLinearGradient drop(0, top + 14, 0, top + 26);
    drop.setColorAt(0.0, QColor(60, 24, 0, 130));
    drop.setColorAt(1.0, QColor(60, 24, 0, 0));
    p.fillRect(0, top + 14, W, 12, drop);

    // Brackets under the board.
    p.setPen(QPen(QColor(96, 52, 22), 1));
    p.setBrush(QColor(150, 88, 40));
    for (int x = 70; x < W; x += 106) {
        const QPointF bracket[] = {{double(x), double(top + 14)},
                                   {double(x + 14), double(top + 14)},
                                   {double(x + 4), double(top + 28)},
                                   {double(x), double(top + 28)}};
        p.drawPolygon(bracket, 4);
    }

    p.fillRect(0, top, W, 5, QColor(248, 212, 150));
    QLinearGradient front(0, top + 5, 0, top + 14);
    front.setColorAt(0.0, QColor(184, 116, 58));
    front.setColorAt(1.0, QColor(140, 82, 36));
    p.fillRect(0, top + 5, W, 9, front);
    p.fillRect(0, top + 13, W, 1, QColor(90, 48, 20));
}

// Left curtain; the right one is its mirror image.
void drawCurtain(QPainter& p)
{
    QPainterPath drape;
    drape.moveTo(0, 30);
    drape.lineTo(66, 30);
    drape.cubicTo(58, 96, 34, 140, 30, 172);
    drape.cubicTo(32, 200, 48, 228, 54, counterTop + 4);
    drape.lineTo(0, counterTop + 4);
    drape.closeSubpath();

    QLinearGradient folds(0, 0, 16, 0);
    folds.setSpread(QGradient::RepeatSpread);
    folds.setColorAt(0.00, QColor(120, 8, 24));
    folds.setColorAt(0.35, QColor(196, 26, 44));
    folds.setColorAt(0.55, QColor(236, 74, 84));
    folds.setColorAt(0.75, QColor(196, 26, 44));
    folds.setColorAt(1.00, QColor(120, 8, 24));
    p.setPen(Qt::NoPen);
    p.setBrush(folds);
    p.drawPath(drape);

    // Deeper shade towards the outer edge.
    QLinearGradient depth(0, 0, 60, 0);
    depth.setColorAt(0.0, QColor(40, 0, 10, 120));
    depth.setColorAt(1.0, QColor(40, 0, 10, 0));
    p.setBrush(depth);
    p.drawPath(drape);

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(90, 4, 16), 2));
    p.drawPath(drape);

    // Gold tie-back with a tassel.
    p.setPen(QPen(QColor(150, 100, 20), 1.5));
    p.setBrush(QColor(246, 196, 60));
    p.drawRoundedRect(QRectF(-4, 164, 40, 12), 5, 5);
    QPainterPath tassel;
    tassel.moveTo(30, 174);
    tassel.lineTo(38, 196);
    tassel.lineTo(24, 196);
    tassel.closeSubpath();
    p.drawPath(tassel);
    p.drawEllipse(QPointF(31, 176), 4, 4);
}

void drawAwning(QPainter& p)
{
    const QColor red(214, 36, 40);
    const QColor cream(255, 242, 210);
    for (int i = 0; i * stripeWidth < W; ++i) {
        const int x = i * stripeWidth;
        const QColor base = (i % 2) ? cream : red;
        QLinearGradient cloth(x, 0, x + stripeWidth, 0);
        cloth.setColorAt(0.0, base.lighter(106));
        cloth.setColorAt(1.0, base.darker(112));
        p.setPen(Qt::NoPen);
        p.setBrush(cloth);
        p.drawRect(x, beamBottom, stripeWidth, awningBottom - beamBottom);

        // Scalloped valance edge.
        p.setPen(QPen(base.darker(150), 1.5));
        p.drawChord(QRectF(x, awningBottom - 12, stripeWidth, 24), 180 * 16, 180 * 16);
        p.setPen(Qt::NoPen);
        p.drawRect(x, awningBottom - 12, stripeWidth, 12);
    }

    // The awning rolls away from the viewer at the top.
    QLinearGradient roll(0, beamBottom, 0, awningBottom);
    roll.setColorAt(0.0, QColor(0, 0, 0, 90));
    roll.setColorAt(0.5, QColor(0, 0, 0, 0));
    p.fillRect(0, beamBottom, W, awningBottom - beamBottom, roll);

    // Top beam with a row of marquee bulbs.
    QLinearGradient beam(0, 0, 0, beamBottom);
    beam.setColorAt(0.0, QColor(120, 20, 30));
    beam.setColorAt(1.0, QColor(70, 8, 16));
    p.fillRect(0, 0, W, beamBottom, beam);
    for (int x = 11; x < W; x += stripeWidth) {
        QRadialGradient glow(QPointF(x, 6), 8);
        glow.setColorAt(0.0, QColor(255, 250, 200, 255));
        glow.setColorAt(0.45, QColor(255, 214, 60, 255));
        glow.setColorAt(1.0, QColor(255, 180, 0, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(QPointF(x, 6), 8, 8);
    }
}

void drawCounter(QPainter& p)
{
    QLinearGradient drop(0, counterTop - 8, 0, counterTop);
    drop.setColorAt(0.0, QColor(60, 24, 0, 0));
    drop.setColorAt(1.0, QColor(60, 24, 0, 110));
    p.fillRect(0, counterTop - 8, W, 8, drop);

    QLinearGradient top(0, counterTop, 0, counterTop + 10);
    top.setColorAt(0.0, QColor(252, 220, 160));
    top.setColorAt(1.0, QColor(210, 156, 92));
    p.fillRect(0, counterTop, W, 10, top);
    p.fillRect(0, counterTop + 10, W, 1, QColor(110, 60, 24));

    QLinearGradient front(0, counterTop + 11, 0, H);
    front.setColorAt(0.0, QColor(204, 36, 44));
    front.setColorAt(1.0, QColor(150, 16, 28));
    p.fillRect(0, counterTop + 11, W, H - counterTop - 11, front);
    p.fillRect(0, counterTop + 14, W, 3, QColor(255, 206, 60));
    p.fillRect(0, H - 5, W, 3, QColor(255, 206, 60));

    p.setPen(QPen(QColor(130, 60, 10), 1.2));
    for (int i = 0; i < 11; ++i) {
        const double cx = 16 + i * 32;
        const double cy = (counterTop + 17 + H - 5) / 2.0;
        const QPointF diamond[] = {{cx, cy - 8}, {cx + 11, cy}, {cx, cy + 8}, {cx - 11, cy}};
        p.setBrush((i % 2) ? QColor(255, 214, 64) : QColor(90, 170, 240));
        p.drawPolygon(diamond, 4);
    }
}

}  // namespace

// Fairground shooting-gallery booth: striped awning with bulbs, red curtains
// at the sides, a plank back wall with two shelves and a counter at the bottom.
QImage drawBackground()
{
    QImage img(W, H, QImage::Format_RGB32);
    img.fill(QColor(226, 168, 104));
    Prng rng;
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, true);
        drawBackWall(p, rng);
        for (int top : shelfTops)
            drawShelf(p, top);
        drawCurtain(p);
        p.save();
        p.translate(W, 0);
        p.scale(-1, 1);
        drawCurtain(p);
        p.restore();
        drawAwning(p);
        drawCounter(p);
    }
    return img.convertToFormat(QImage::Format_RGB888);
}

}  // namespace assets
