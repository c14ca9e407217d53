/*
 * Draws a synthetic head-and-shoulders portrait on a 264×330 canvas and returns it as JPEG bytes.
 * Every random choice, from backdrop tint through pose, colours and features to per-pixel grain,
 * comes from one QRandomGenerator seeded by the caller, so the same seed always yields the same
 * bytes. Drawing order sets what overlaps: long hair, then shirt, neck and collar, then head,
 * ears, hair cap and face details. Painting ends before addGrain edits the pixels directly, and
 * the result is encoded last.
 */
#include "demo_p.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>

namespace datafolder::detail {

namespace {

constexpr int Width = 264;
constexpr int Height = 330;

// Returns one of the listed colours, chosen uniformly by a single draw from rng.
QColor pick(QRandomGenerator &rng, std::initializer_list<QRgb> colours)
{
    return QColor(colours.begin()[rng.bounded(int(colours.size()))]);
}

// Film grain: a camera picture is never flat, and the grain brings the JPEG
// to the size of a real passport photo.
void addGrain(QImage &image, QRandomGenerator &rng, int amplitude)
{
    for (int y = 0; y < image.height(); ++y) {
        // The cast to QRgb relies on a 32-bit pixel format such as the Format_RGB32 that demoPhoto
        // uses.
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // bounded(2*amplitude+1) gives 0..2*amplitude, so d lies in -amplitude..amplitude;
            // with 22 that is -22..22. The same d shifts all three channels, so grain changes
            // brightness without tinting, and qBound clamps each channel to 0..255.
            const int d = int(rng.bounded(2 * amplitude + 1)) - amplitude;
            const QRgb p = line[x];
            line[x] = qRgb(qBound(0, qRed(p) + d, 255), qBound(0, qGreen(p) + d, 255),
                           qBound(0, qBlue(p) + d, 255));
        }
    }
}

} // namespace

QByteArray demoPhoto(quint32 seed)
{
    // The order of rng draws below is part of the output: adding, removing or reordering any draw
    // changes every later value for the same seed.
    QRandomGenerator rng(seed);
    QImage image(Width, Height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);

    // Backdrop: a studio gradient in one of a few usual tints.
    const QColor backdrop = QColor::fromHsv(int(rng.bounded(360)), 20 + int(rng.bounded(60)),
                                            170 + int(rng.bounded(70)));
    // Only the end point's x is random, so the gradient runs top to bottom with a random slant.
    QLinearGradient bg(0, 0, rng.bounded(Width), Height);
    bg.setColorAt(0, backdrop.lighter(110 + int(rng.bounded(30))));
    bg.setColorAt(1, backdrop.darker(120 + int(rng.bounded(40))));
    p.fillRect(image.rect(), bg);
    // Draws 3 to 7 soft spots. Each radial gradient fades to transparent at radius r (15..64), so
    // filling the whole rect only tints a disc centred in the upper half.
    for (int i = 0, n = 3 + int(rng.bounded(5)); i < n; ++i) {
        QColor c = backdrop.lighter(100 + int(rng.bounded(40)));
        c.setAlpha(40 + int(rng.bounded(60)));
        const qreal r = 15 + rng.bounded(50);
        QRadialGradient spot(rng.bounded(Width), rng.bounded(Height / 2), r);
        spot.setColorAt(0, c);
        spot.setColorAt(1, Qt::transparent);
        p.setBrush(spot);
        p.drawRect(image.rect());
    }

    // bounded(-15, 16) is -15..15, so the centre line is 117..147.
    const qreal cx = Width / 2.0 + rng.bounded(-15, 16);
    const qreal headW = 78 + rng.bounded(22);
    // bounded(0.15) is in [0, 0.15); for headW 90, headH is 106.2 up to just under 119.7.
    const qreal headH = headW * (1.18 + rng.bounded(0.15));
    const qreal headTop = 55 + rng.bounded(25);

    const QColor skin = pick(rng, {0xf1c7a5, 0xe0ac83, 0xd09a6e, 0xc68958, 0xa8714a, 0xf5d4bb});
    const QColor hair = pick(rng, {0x1b1410, 0x2e2018, 0x4a3020, 0x6b4a30, 0x8c8c88, 0xb08850});
    const QColor shirt = QColor::fromHsv(int(rng.bounded(360)), 40 + int(rng.bounded(180)),
                                         60 + int(rng.bounded(160)));
    // One chance in three; the flag also decides below whether the moustache draw happens at all.
    const bool longHair = rng.bounded(3) == 0;

    // Long hair falls behind the shoulders.
    if (longHair) {
        p.setBrush(hair);
        p.drawRoundedRect(QRectF(cx - headW * 0.62, headTop - 6, headW * 1.24, headH * 1.35), 40,
                          40);
    }

    // Shoulders and shirt, with a collar.
    QPainterPath body;
    // For headTop 60 and headH 110, shoulderY is 188; the neck, collar and shoulder curves all
    // hang from it.
    const qreal shoulderY = headTop + headH + 18;
    // The path starts and ends 5 px below the bottom edge so the shirt leaves no gap at the
    // bottom.
    body.moveTo(cx - 125, Height + 5);
    body.cubicTo(cx - 115, shoulderY + 10, cx - 60, shoulderY - 5, cx, shoulderY - 8);
    body.cubicTo(cx + 60, shoulderY - 5, cx + 115, shoulderY + 10, cx + 125, Height + 5);
    body.closeSubpath();
    QLinearGradient shirtShade(cx - 120, 0, cx + 120, 0);
    shirtShade.setColorAt(0, shirt.darker(140));
    shirtShade.setColorAt(0.5, shirt);
    shirtShade.setColorAt(1, shirt.darker(160));
    p.setBrush(shirtShade);
    p.drawPath(body);
    p.setBrush(skin.darker(115));
    // The neck runs from 80% down the head to 4 px below shoulderY, so it is hidden under the head
    // above and the collar below.
    p.drawRect(QRectF(cx - headW * 0.2, headTop + headH * 0.8, headW * 0.4,
                      shoulderY - headTop - headH * 0.8 + 4));
    QPolygonF collar;
    collar << QPointF(cx - 28, shoulderY - 8) << QPointF(cx, shoulderY + 28)
           << QPointF(cx + 28, shoulderY - 8);
    p.setBrush(rng.bounded(2) ? QColor(245, 245, 240) : shirt.lighter(150));
    p.drawPolygon(collar);

    // Head, lit from one side.
    QRadialGradient face(cx - headW * 0.15, headTop + headH * 0.4, headW * 0.9);
    face.setColorAt(0, skin.lighter(108));
    face.setColorAt(1, skin.darker(125));
    p.setBrush(face);
    p.drawEllipse(QRectF(cx - headW / 2, headTop, headW, headH));
    p.setBrush(skin.darker(110));
    // Ears sit at 42% of head height, just outside each side of the head ellipse.
    p.drawEllipse(QRectF(cx - headW / 2 - 7, headTop + headH * 0.42, 12, 22));
    p.drawEllipse(QRectF(cx + headW / 2 - 5, headTop + headH * 0.42, 12, 22));

    // Hair on top, unless bald.
    if (rng.bounded(8) != 0) {
        QPainterPath cap;
        const QRectF top(cx - headW / 2 - 3, headTop - 10, headW + 6, headH * 0.75);
        cap.moveTo(top.left(), top.center().y());
        // The arc runs from the left point over the top to the right. The two quadTo curves come
        // back across the forehead to form the hairline and close the shape.
        cap.arcTo(top, 180, -180);
        cap.quadTo(cx + headW * 0.2, headTop + headH * 0.12, cx - headW * 0.1,
                   headTop + headH * (0.15 + rng.bounded(0.1)));
        cap.quadTo(cx - headW * 0.4, headTop + headH * 0.2, top.left(), top.center().y());
        p.setBrush(hair);
        p.drawPath(cap);
    }

    // Eyes, brows, nose and mouth.
    const qreal eyeY = headTop + headH * 0.45;
    const qreal eyeDx = headW * (0.18 + rng.bounded(0.05));
    p.setBrush(QColor(250, 250, 250));
    p.drawEllipse(QPointF(cx - eyeDx, eyeY), 7, 4);
    p.drawEllipse(QPointF(cx + eyeDx, eyeY), 7, 4);
    p.setBrush(pick(rng, {0x3b2a1a, 0x2a4a6a, 0x3a5a3a, 0x1a1a1a}));
    p.drawEllipse(QPointF(cx - eyeDx, eyeY), 3.2, 3.2);
    p.drawEllipse(QPointF(cx + eyeDx, eyeY), 3.2, 3.2);
    p.setPen(QPen(hair.darker(110), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(cx - eyeDx - 9, eyeY - 10), QPointF(cx - eyeDx + 8, eyeY - 12));
    p.drawLine(QPointF(cx + eyeDx - 8, eyeY - 12), QPointF(cx + eyeDx + 9, eyeY - 10));
    p.setPen(QPen(skin.darker(140), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(cx, eyeY + 5), QPointF(cx - 3, eyeY + headH * 0.2));
    p.setPen(QPen(QColor(150, 70, 70), 2.5, Qt::SolidLine, Qt::RoundCap));
    const qreal mouthY = headTop + headH * 0.74;
    const qreal smile = rng.bounded(6.0);
    QPainterPath mouth;
    mouth.moveTo(cx - 12, mouthY);
    // The control point lies smile px below the ends, so the curve sags by smile/2 at its middle;
    // smile 4 gives a 2 px dip.
    mouth.quadTo(cx, mouthY + smile, cx + 12, mouthY);
    p.setBrush(Qt::NoBrush);
    p.drawPath(mouth);
    // Short-circuiting means rng.bounded(4) is drawn only without long hair, which shifts every
    // later grain value for those seeds.
    if (!longHair && rng.bounded(4) == 0) { // moustache
        p.setPen(Qt::NoPen);
        p.setBrush(hair);
        p.drawRoundedRect(QRectF(cx - 14, mouthY - 9, 28, 6), 3, 3);
    }
    // Painting must end before addGrain writes scan lines directly.
    p.end();

    addGrain(image, rng, 22);

    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // Quality 95 keeps the grain from being smoothed away by compression.
    image.save(&buffer, "JPG", 95);
    return jpeg;
}

} // namespace datafolder::detail
