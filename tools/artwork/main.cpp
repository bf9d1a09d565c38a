// make-artwork: draws every picture the program shows (splash, navigation
// chart, about box, toolbar icons and the program icon) with QPainter, so the
// artwork can be redrawn and adjusted from source.
//
//   make-artwork <output folder>
//
// Text is drawn with "Noto Sans CJK SC" / "Noto Serif CJK SC", asked for by
// name; the tool refuses to run when either is missing, because a fallback
// font would draw Japanese glyph shapes.

#include <QtGui/QFont>
#include <QtGui/QFontDatabase>
#include <QtGui/QFontInfo>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QRadialGradient>
#include <QtGui/QTransform>
#include <QtCore/QDir>
#include <QtCore/QtMath>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// ---------------------------------------------------------------- palette

const QColor kPlumDeep("#4a1a3c");
const QColor kPlum("#7a2e62");
const QColor kBerry("#9c3f74");
const QColor kRose("#c85d86");
const QColor kRoseSoft("#e59ab3");
const QColor kBlush("#f7dde4");
const QColor kCream("#fbf5ec");
const QColor kCreamDeep("#f2e5d1");
const QColor kGold("#c8963a");
const QColor kGoldLight("#ecc97f");
const QColor kGoldPale("#f6e2b3");
const QColor kInk("#3f1f35");
const QColor kSage("#86a07c");
const QColor kSageDeep("#5f7d57");

const char *const kSans = "Noto Sans CJK SC";
const char *const kSerif = "Noto Serif CJK SC";

// Returns a copy of c with only its alpha replaced (0 to 255), so the palette constants themselves
// are never changed.
QColor alpha(QColor c, int a)
{
    c.setAlpha(a);
    return c;
}

// pixelSize is rounded to whole pixels, so 11.5 becomes 12. Hinting is turned off so glyph shapes
// do not snap to the pixel grid. Letter spacing is only set when it is non-zero, and it is
// absolute, in pixels.
QFont font(const char *family, qreal pixelSize, int weight = QFont::Normal, qreal spacing = 0)
{
    QFont f(QString::fromLatin1(family));
    f.setPixelSize(qRound(pixelSize));
    f.setWeight(QFont::Weight(weight));
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferAntialias);
    if (spacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return f;
}

// Draws text with its baseline at y, horizontally placed by align
// (Qt::AlignLeft at x, AlignHCenter centred on x, AlignRight ending at x).
void text(QPainter &p, const QString &s, qreal x, qreal y, Qt::Alignment align = Qt::AlignLeft)
{
    // Measures with the painter's current font, so callers must call setFont before text. For
    // example, a width of 80 centred on x = 100 starts drawing at 60.
    QFontMetricsF fm(p.font());
    qreal w = fm.horizontalAdvance(s);
    if (align & Qt::AlignHCenter)
        x -= w / 2;
    else if (align & Qt::AlignRight)
        x -= w;
    p.drawText(QPointF(x, y), s);
}

// Width in pixels including letter spacing. Used to size pills, badges and tags before the font is
// set on the painter.
qreal textWidth(const QFont &f, const QString &s)
{
    return QFontMetricsF(f).horizontalAdvance(s);
}

void setup(QPainter &p)
{
    // Every picture painter and the tile's offscreen glyph painter go through this, so all artwork
    // is antialiased the same way.
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
}

// ---------------------------------------------------------------- shadows

// A soft shadow: the shape is painted in an alpha image, blurred by repeated
// box blurs and composited under whatever is drawn next.
void boxBlurAlpha(QImage &img, int radius)
{
    // One line buffer serves both rows and columns, so it is sized to the longer side. Each pass
    // is a horizontal then a vertical running-sum box blur of the alpha channel. Three passes give
    // a smooth, roughly Gaussian falloff.
    const int w = img.width(), h = img.height();
    std::vector<int> line(std::max(w, h));
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) {
            // Treats the scanline as QRgb pixels. The image must be a 32-bit format, as the one
            // made by shadow is.
            auto *row = reinterpret_cast<QRgb *>(img.scanLine(y));
            for (int x = 0; x < w; ++x)
                line[x] = qAlpha(row[x]);
            int sum = 0;
            // Seeds the running sum for the window centred on x = 0. Indices are clamped, so
            // pixels past the edge repeat the edge value. For radius 4 the window holds 9 samples,
            // and the first sum counts line[0] five times.
            for (int x = -radius; x <= radius; ++x)
                sum += line[std::clamp(x, 0, w - 1)];
            for (int x = 0; x < w; ++x) {
                // Writes black with the averaged alpha, which discards any colour. The integer
                // division truncates, so a window summing to 17 with radius 4 gives alpha 1.
                row[x] = qRgba(0, 0, 0, sum / (2 * radius + 1));
                // Slides the window one pixel right by adding the sample entering on the right and
                // removing the one leaving on the left. This keeps each row O(width) whatever the
                // radius.
                sum += line[std::clamp(x + radius + 1, 0, w - 1)] - line[std::clamp(x - radius, 0, w - 1)];
            }
        }
        // Same running sum down each column. It reads values already blurred horizontally in this
        // pass.
        for (int x = 0; x < w; ++x) {
            for (int y = 0; y < h; ++y)
                line[y] = qAlpha(reinterpret_cast<QRgb *>(img.scanLine(y))[x]);
            int sum = 0;
            for (int y = -radius; y <= radius; ++y)
                sum += line[std::clamp(y, 0, h - 1)];
            for (int y = 0; y < h; ++y) {
                reinterpret_cast<QRgb *>(img.scanLine(y))[x] = qRgba(0, 0, 0, sum / (2 * radius + 1));
                sum += line[std::clamp(y + radius + 1, 0, h - 1)] - line[std::clamp(y - radius, 0, h - 1)];
            }
        }
    }
}

void shadow(QPainter &p, const QPainterPath &shape, QPointF offset, int blur, QColor color)
{
    // Leaves a margin of three blur widths on every side so the blurred falloff is not cut off.
    // Blur 8 adds 24 per side, so a 58-unit tile outline needs a 106-unit image.
    QRectF b = shape.boundingRect().adjusted(-3 * blur, -3 * blur, 3 * blur, 3 * blur);
    // The extra 2 pixels absorb rounding when the fractional bounds become an integer size. The
    // shape is drawn at one pixel per unit of the painter's current coordinates. Scaling or
    // rotation on p is applied later, when the finished image is drawn.
    QImage img(b.size().toSize() + QSize(2, 2), QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    {
        QPainter q(&img);
        q.setRenderHint(QPainter::Antialiasing);
        // Moves the padded bounding box to the image origin, so the path can be filled in its own
        // coordinates.
        q.translate(-b.topLeft());
        q.fillPath(shape, Qt::black);
    }
    // The box radius is half the blur width, but never less than 1 so that even blur 1 softens the
    // edge. Blur 8 blurs with radius 4 three times.
    boxBlurAlpha(img, std::max(1, blur / 2));
    // Colour the blurred alpha.
    QImage tinted(img.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.fill(color);
    {
        QPainter q(&tinted);
        // DestinationIn keeps the flat colour only where the blurred image has alpha, scaled by
        // that alpha. The result is a tinted soft silhouette.
        q.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        q.drawImage(0, 0, img);
    }
    // The offset is added only here, so the shadow sits under the shape, shifted by offset, in
    // whatever transform p currently has.
    p.drawImage(b.topLeft() + offset, tinted);
}

// ---------------------------------------------------------------- shapes

QPainterPath roundRect(QRectF r, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

// Runs draw with the painter mapping a 100 x 100 design box onto r.
void inBox(QPainter &p, QRectF r, const std::function<void()> &draw)
{
    // save/restore brackets the transform so the caller's mapping is unchanged afterwards. Pen
    // widths are scaled as well. A 4.5-unit outline in a 36-pixel box becomes 1.62 pixels.
    p.save();
    p.translate(r.topLeft());
    // The scale is not uniform when r is not square. The emblem's comb box is 1.48r wide and 1.24r
    // tall, so the comb is stretched sideways.
    p.scale(r.width() / 100.0, r.height() / 100.0);
    draw();
    p.restore();
}

// Colours of one rendering of a glyph: on a coloured tile (light shapes) or
// flat on a light background (coloured shapes).
struct Pal {
    QColor main;    // large shapes
    QColor second;  // secondary shapes
    QColor accent;  // gold details
    QColor light;   // small light details (windows, labels)
    QColor ink;     // outlines, wheels, dark details
};

// Light colours for drawing on a coloured tile. Ink stays the deep plum, so glyphs can still use
// it for dark details there.
const Pal kOnTile{QColor("#fff8ef"), QColor("#f8cfdc"), kGoldLight, QColor("#ffffff"), kPlumDeep};
// Coloured shapes for transparent toolbar icons. Its main colour is what outline() and many glyph
// branches test to tell this rendering apart.
const Pal kFlat{kPlum, kRose, kGold, QColor("#fff6ea"), kPlumDeep};

void fillOutlined(QPainter &p, const QPainterPath &path, QColor fill, const Pal &c, qreal w)
{
    // Round caps and joins keep the corners of the outlines soft at small sizes.
    p.setPen(QPen(c.ink, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    p.drawPath(path);
}

// Width of the outline of flat glyphs (in design units); tile glyphs have none.
qreal outline(const Pal &c)
{
    // The palette is recognised by its main colour. Any palette whose main equals kPlum gets the
    // 4.5-unit outline, and every other palette gets none.
    return c.main == kFlat.main ? 4.5 : 0.0;
}

void shape(QPainter &p, const QPainterPath &path, QColor fill, const Pal &c)
{
    // Shapes drawn through here get an ink outline only in the flat rendering. Details filled with
    // fillPath stay unoutlined in both renderings.
    qreal w = outline(c);
    if (w > 0)
        fillOutlined(p, path, fill, c, w);
    else
        p.fillPath(path, fill);
}

QPainterPath rectPath(qreal x1, qreal y1, qreal x2, qreal y2, qreal radius = 0)
{
    // Takes two corners rather than a corner and a size, matching how the glyphs give coordinates.
    // A radius of 0 or less gives a plain rectangle.
    QPainterPath path;
    if (radius > 0)
        path.addRoundedRect(QRectF(QPointF(x1, y1), QPointF(x2, y2)), radius, radius);
    else
        path.addRect(QRectF(QPointF(x1, y1), QPointF(x2, y2)));
    return path;
}

QPainterPath circlePath(qreal cx, qreal cy, qreal r)
{
    QPainterPath path;
    path.addEllipse(QPointF(cx, cy), r, r);
    return path;
}

QPainterPath poly(std::initializer_list<QPointF> pts)
{
    QPainterPath path;
    // The first point starts the path and the rest are joined by straight lines. The subpath is
    // always closed, so the last point connects back to the first.
    bool first = true;
    for (QPointF pt : pts) {
        if (first)
            path.moveTo(pt);
        else
            path.lineTo(pt);
        first = false;
    }
    path.closeSubpath();
    return path;
}

// ---------------------------------------------------------------- glyphs
// Each glyph draws into the 100 x 100 design box.

void glyphTruck(QPainter &p, const Pal &c)
{
    // Flat-bed truck carrying a stack of parcels.
    auto parcel = [&](qreal x1, qreal y1, qreal x2, qreal y2, QColor fill) {
        // The tape strip runs from the top edge down 42% of the parcel's height, centred and 5
        // units wide. For the parcel 6..32 by 32..58, that is x 16.5..21.5 and y 32..42.92.
        shape(p, rectPath(x1, y1, x2, y2, 2), fill, c);
        qreal mid = (x1 + x2) / 2;
        p.fillPath(rectPath(mid - 2.5, y1, mid + 2.5, y1 + (y2 - y1) * 0.42), alpha(c.ink, 110));
    };
    // Parcels are drawn before the bed and cab so the truck body covers their lower edges. The top
    // parcel is drawn last so it overlaps the two below it.
    parcel(6, 32, 32, 58, c.accent);
    parcel(35, 38, 59, 58, c.second);
    parcel(14, 8, 38, 31, c.main);
    shape(p, rectPath(3, 58, 64, 67, 2), c.main, c);
    shape(p, poly({{64, 36}, {80, 36}, {95, 54}, {95, 70}, {64, 70}}), c.main, c);
    // The window is filled in ink without an outline, so it reads as glass in both renderings.
    p.fillPath(poly({{69, 41}, {78.5, 41}, {88, 53}, {69, 53}}), c.ink);
    p.fillPath(rectPath(88, 60, 95, 64), c.accent);
    // Wheels centred at y = 74 with radius 11 overlap the chassis, which ends at y 67 and 70. The
    // inner disc in the light colour makes the hub.
    for (qreal x : {22.0, 78.0}) {
        p.setPen(Qt::NoPen);
        p.setBrush(c.ink);
        p.drawEllipse(QPointF(x, 74), 11, 11);
        p.setBrush(c.light);
        p.drawEllipse(QPointF(x, 74), 4.5, 4.5);
    }
}

void glyphShelves(QPainter &p, const Pal &c)
{
    // Boxes first, then the frame in front of them.
    shape(p, rectPath(22, 24, 46, 47, 2), c.main == kFlat.main ? c.accent : c.main, c);
    p.fillPath(rectPath(31, 24, 37, 33), alpha(c.ink, 90));
    shape(p, rectPath(50, 31, 70, 47, 2), c.second, c);
    shape(p, rectPath(22, 62, 40, 83, 2), c.second, c);
    shape(p, rectPath(44, 58, 72, 83, 2), c.main, c);
    p.fillPath(rectPath(55, 58, 61, 67), alpha(c.ink, 90));
    // frame: uprights and shelves
    QColor frame = c.ink;
    // The frame is painted last, over the box edges, so the boxes look as if they stand behind the
    // uprights and shelves.
    p.fillPath(rectPath(10, 10, 17, 94, 2), frame);
    p.fillPath(rectPath(83, 10, 90, 94, 2), frame);
    p.fillPath(rectPath(10, 47, 90, 54, 2), frame);
    p.fillPath(rectPath(10, 83, 90, 90, 2), frame);
    p.fillPath(rectPath(10, 10, 90, 16, 2), frame);
}

void glyphRegister(QPainter &p, const Pal &c)
{
    // Receipt coming out of the top.
    QPainterPath receipt;
    receipt.moveTo(22, 44);
    receipt.lineTo(22, 10);
    // Five zigzag teeth, each 5 units wide, run from x = 22 to 47. Each peaks at y = 6 in its
    // middle, for example at x 24.5 for the first.
    for (int i = 0; i < 5; ++i) {
        receipt.lineTo(22 + i * 5 + 2.5, 6);
        receipt.lineTo(22 + (i + 1) * 5, 10);
    }
    receipt.lineTo(47, 44);
    receipt.closeSubpath();
    shape(p, receipt, c.light, c);
    // Receipt lines are rose on the flat icon and ink on a tile, where the receipt itself is
    // white.
    p.setPen(QPen(c.main == kFlat.main ? c.second : c.ink, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(28, 18), QPointF(41, 18));
    p.drawLine(QPointF(28, 26), QPointF(38, 26));
    p.drawLine(QPointF(28, 34), QPointF(41, 34));
    // display
    shape(p, rectPath(56, 18, 86, 38, 3), c.accent, c);
    p.fillPath(rectPath(61, 23, 81, 31, 1.5), c.ink);
    // This small neck joins the display to the body. It is ink on the flat icon and light on a
    // tile.
    p.fillPath(rectPath(68, 38, 74, 44), c.main == kFlat.main ? c.ink : c.light);
    // body
    shape(p, poly({{16, 42}, {84, 42}, {90, 72}, {10, 72}}), c.main, c);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 4; ++col) {
            // The lower row is shifted 1.5 units left, which makes the keypad look slanted like
            // the body's sloping sides. The last key of that row is gold.
            qreal x = 24 + col * 14 + (row == 1 ? -1.5 : 0);
            qreal y = 49 + row * 11;
            p.fillPath(rectPath(x, y, x + 9, y + 6, 1.5), col == 3 && row == 1 ? c.accent : c.second);
        }
    // drawer
    shape(p, rectPath(6, 74, 94, 92, 3), c.second, c);
    p.fillPath(rectPath(40, 80, 60, 85, 2.5), c.ink);
}

void glyphMemberCard(QPainter &p, const Pal &c)
{
    shape(p, rectPath(6, 20, 94, 80, 8), c.main, c);
    // gold band at the top of the card
    QPainterPath band = rectPath(6, 20, 94, 33, 0).intersected(rectPath(6, 20, 94, 80, 8));
    p.fillPath(band, c.accent);
    // portrait
    QColor person = c.main == kFlat.main ? c.light : c.ink;
    p.fillPath(rectPath(13, 39, 45, 73, 4), c.second);
    p.fillPath(circlePath(29, 50, 7), person);
    QPainterPath body;
    body.moveTo(16.5, 73);
    // The shoulders are a single cubic arch from x 16.5 to 41.5, closed along the bottom edge at y
    // = 73.
    body.cubicTo(16.5, 60, 41.5, 60, 41.5, 73);
    body.closeSubpath();
    p.fillPath(body, person);
    // text lines
    QColor lines = c.main == kFlat.main ? c.light : alpha(c.ink, 150);
    p.fillPath(rectPath(52, 43, 86, 48, 2.5), lines);
    p.fillPath(rectPath(52, 54, 78, 59, 2.5), lines);
    p.fillPath(rectPath(52, 65, 70, 70, 2.5), c.accent);
    // The band and portrait are filled over the card, which would cover the inner part of its
    // outline. The outline is therefore stroked again on top, without fill.
    if (outline(c) > 0) {
        p.setPen(QPen(c.ink, outline(c), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(rectPath(6, 20, 94, 80, 8));
    }
}

void glyphGift(QPainter &p, const Pal &c)
{
    // bow loops
    QPainterPath left, right;
    left.moveTo(50, 34);
    // Each loop is two cubics that leave the knot at (50, 34) and return to it. The right loop
    // mirrors the left about x = 50.
    left.cubicTo(34, 6, 14, 20, 26, 32);
    left.cubicTo(32, 37, 44, 36, 50, 34);
    right.moveTo(50, 34);
    right.cubicTo(66, 6, 86, 20, 74, 32);
    right.cubicTo(68, 37, 56, 36, 50, 34);
    // The loops are drawn before the box and lid so the lid covers their lower ends.
    shape(p, left, c.accent, c);
    shape(p, right, c.accent, c);
    // box and lid
    shape(p, rectPath(16, 50, 84, 92, 3), c.main, c);
    shape(p, rectPath(10, 34, 90, 52, 3), c.second, c);
    // ribbon
    p.fillPath(rectPath(44, 34, 56, 92), c.accent);
    if (outline(c) > 0) {
        // The ribbon is filled after the lid and box. In the flat rendering its sides get thinner
        // lines, 0.7 of the outline width, so the ribbon still reads as separate.
        p.setPen(QPen(c.ink, outline(c) * 0.7));
        p.drawLine(QPointF(44, 36), QPointF(44, 90));
        p.drawLine(QPointF(56, 36), QPointF(56, 90));
    }
    // The knot is the accent colour darkened by a factor of 1.12, so it stands out from the ribbon
    // it sits on.
    p.fillPath(circlePath(50, 34, 5), c.accent.darker(112));
}

void glyphFactory(QPainter &p, const Pal &c)
{
    // smoke
    QColor smoke = c.main == kFlat.main ? alpha(kRoseSoft, 200) : alpha(c.light, 190);
    // Three overlapping circles are united into one path so the semi-transparent smoke is filled
    // once and shows no darker overlaps.
    QPainterPath cloud = circlePath(76, 11, 5).united(circlePath(83, 8, 6)).united(circlePath(90, 11, 4.5));
    p.fillPath(cloud, smoke);
    // chimney
    shape(p, rectPath(70, 20, 82, 52, 1.5), c.second, c);
    p.fillPath(rectPath(70, 26, 82, 31), c.accent);
    // saw-tooth building
    QPainterPath hall = poly({{8, 90}, {8, 46}, {28, 32}, {28, 46}, {48, 32}, {48, 46}, {68, 32}, {68, 46}, {92, 46}, {92, 90}});
    shape(p, hall, c.main, c);
    // windows and door
    for (int i = 0; i < 3; ++i) {
        qreal x = 15 + i * 18;
        p.fillPath(rectPath(x, 56, x + 10, 66, 1.5), c.accent);
    }
    p.fillPath(rectPath(70, 62, 84, 90, 1.5), c.second);
    // This long strip under the windows is light on the flat icon and translucent ink on a tile.
    p.fillPath(rectPath(15, 74, 61, 79, 2), c.main == kFlat.main ? c.light : alpha(c.ink, 120));
}

void glyphBottles(QPainter &p, const Pal &c)
{
    // pump bottle
    shape(p, rectPath(26, 8, 43, 14, 2), c.ink == c.main ? c.second : c.accent, c);
    shape(p, rectPath(8, 10, 28, 14.5, 2), c.accent, c);
    shape(p, rectPath(30, 14, 39, 28, 1), c.accent, c);
    // The pump head, nozzle and neck are drawn before the large bottle body, and the body then
    // covers the bottom of the neck.
    shape(p, rectPath(16, 28, 53, 92, 9), c.second, c);
    p.fillPath(rectPath(22, 48, 47, 72, 2), c.light);
    p.fillPath(circlePath(34.5, 60, 5), c.main == kFlat.main ? c.second : c.accent);
    // cream jar
    shape(p, rectPath(58, 60, 94, 92, 6), c.main, c);
    // The lid is wider than the jar and drawn after it, so it overhangs on both sides.
    shape(p, rectPath(55, 50, 97, 62, 3), c.accent, c);
    p.fillPath(rectPath(64, 70, 88, 76, 3), c.main == kFlat.main ? c.light : c.second);
}

void glyphCart(QPainter &p, const Pal &c)
{
    // parcel in the basket
    shape(p, rectPath(40, 10, 66, 36, 2), c.accent, c);
    p.fillPath(rectPath(50, 10, 56, 22), alpha(c.ink, 110));
    // basket
    QPainterPath basket = poly({{20, 30}, {94, 30}, {84, 64}, {30, 64}});
    shape(p, basket, c.main, c);
    // Mesh lines are light on the flat icon and ink on a tile, so they contrast with the basket
    // fill.
    p.setPen(QPen(c.main == kFlat.main ? c.light : c.ink, 3.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(28, 42), QPointF(88, 42));
    p.drawLine(QPointF(31, 53), QPointF(86, 53));
    // handle and frame
    p.setPen(QPen(c.ink == kPlumDeep && c.main == kFlat.main ? c.ink : c.light, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath frame;
    frame.moveTo(4, 18);
    frame.lineTo(15, 18);
    frame.lineTo(28, 72);
    frame.lineTo(86, 72);
    p.drawPath(frame);
    // wheels
    for (qreal x : {36.0, 78.0}) {
        p.setPen(Qt::NoPen);
        p.setBrush(c.main == kFlat.main ? c.ink : c.light);
        p.drawEllipse(QPointF(x, 84), 8, 8);
        p.setBrush(c.accent);
        p.drawEllipse(QPointF(x, 84), 3.2, 3.2);
    }
}

// Scissors for the emblem: handles at the bottom, blades opening to the top.
// Each half is one rigid piece: tip, pivot at (50, 50), ring handle.
void glyphScissors(QPainter &p, QColor blade, QColor handle, QColor pivot, QColor edge)
{
    // dir = +1 puts the blade tip on the right at (77, 3) and the ring on the left at (30, 80).
    // dir = -1 mirrors it. The shank runs across x = 50, so the two halves cross like real
    // scissors.
    auto half = [](qreal dir) {
        // blade: from the pivot area up to the tip on side +dir
        QPainterPath b;
        b.moveTo(50 - dir * 6, 60);
        b.cubicTo(50 - dir * 2, 46, 50 + dir * 12, 24, 50 + dir * 27, 3);
        b.cubicTo(50 + dir * 23, 22, 50 + dir * 12, 42, 50 + dir * 5, 56);
        b.closeSubpath();
        // shank down to the ring on side -dir
        QPainterPath s;
        s.moveTo(50 - dir * 6, 58);
        s.lineTo(50 + dir * 5, 55);
        s.lineTo(50 - dir * 10, 72);
        s.lineTo(50 - dir * 17, 70);
        s.closeSubpath();
        QPainterPath ring;
        QPointF centre(50 - dir * 20, 80);
        ring.addEllipse(centre, 15, 13);
        // Blade, shank and ring are merged into one outline so the edge stroke follows the whole
        // piece without seams. The hole is returned as well so the handle tint can leave it open.
        QPainterPath piece = b.united(s).united(ring);
        QPainterPath hole;
        hole.addEllipse(centre, 9.5, 7.5);
        return std::pair{piece.subtracted(hole), hole};
    };
    // The right-tipped half is drawn first. The left-tipped half is painted over it where they
    // cross.
    for (qreal dir : {1.0, -1.0}) {
        auto [piece, hole] = half(dir);
        // The stroke is painted first and the fill second, so only the outer half of the 3.2-wide
        // edge, 1.6 units, stays visible around each piece.
        p.strokePath(piece, QPen(edge, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.fillPath(piece, blade);
        // handle tint on the ring
        QPainterPath ringOnly;
        ringOnly.addEllipse(QPointF(50 - dir * 20, 80), 15, 13);
        p.fillPath(ringOnly.subtracted(hole), handle);
    }
    // blade edge highlight
    p.setPen(QPen(alpha(Qt::white, 150), 1.1, Qt::SolidLine, Qt::RoundCap));
    // The highlights are fixed lines along the inner side of each blade. They do not follow dir.
    p.drawLine(QPointF(54, 44), QPointF(74, 8));
    p.drawLine(QPointF(46, 44), QPointF(26, 8));
    // The rivet is three nested discs at (50, 55): an edge-coloured rim, then the pivot colour,
    // then a faint dark centre.
    p.fillPath(circlePath(50, 55, 4.8), edge);
    p.fillPath(circlePath(50, 55, 3.6), pivot);
    p.fillPath(circlePath(50, 55, 1.3), alpha(Qt::black, 70));
}

void glyphComb(QPainter &p, QColor color, qreal teeth = 12)
{
    // spine along the top, teeth below; drawn horizontally across the box
    QPainterPath comb;
    comb.addRoundedRect(QRectF(4, 40, 92, 12), 6, 6);
    for (int i = 0; i < teeth; ++i) {
        // Tooth centres are spread evenly from x = 10 to 90. With 15 teeth the step is 80 / 14 ≈
        // 5.71. Subtracting 1.8 centres each 3.6-wide tooth on its position.
        qreal x = 10 + i * (80.0 / (teeth - 1)) - 1.8;
        // Teeth start at y = 48, inside the spine (40 to 52), so they join it. The two end teeth
        // are 3 units shorter (13 instead of 16).
        comb.addRoundedRect(QRectF(x, 48, 3.6, 16 - (i == 0 || i == teeth - 1 ? 3 : 0)), 1.8, 1.8);
    }
    // The winding fill and simplified() merge the spine and all teeth into one outline with no
    // internal overlaps before it is filled.
    comb.setFillRule(Qt::WindingFill);
    p.fillPath(comb.simplified(), color);
}

// A five-petal blossom centred at (x, y).
void blossom(QPainter &p, QPointF at, qreal r, QColor petal, QColor heart, qreal turn = 0)
{
    // Translation then rotation makes `turn` spin the whole flower about its centre, in degrees.
    p.save();
    p.translate(at);
    p.rotate(turn);
    for (int i = 0; i < 5; ++i) {
        p.save();
        // 72 degrees is one fifth of a turn. Each petal is the same teardrop from the centre out
        // to (0, -r), rotated into place.
        p.rotate(i * 72);
        QPainterPath leaf;
        leaf.moveTo(0, 0);
        leaf.cubicTo(-r * 0.75, -r * 0.35, -r * 0.6, -r * 1.05, 0, -r);
        leaf.cubicTo(r * 0.6, -r * 1.05, r * 0.75, -r * 0.35, 0, 0);
        p.fillPath(leaf, petal);
        p.restore();
    }
    p.setPen(Qt::NoPen);
    p.setBrush(heart);
    // The heart covers the point where all five petals meet. Its radius is 22% of r.
    p.drawEllipse(QPointF(0, 0), r * 0.22, r * 0.22);
    p.restore();
}

void leaf(QPainter &p, QPointF base, qreal length, qreal angle, QColor color)
{
    p.save();
    p.translate(base);
    // After the rotation the leaf lies along +x from base. Its width bulges to about a quarter of
    // its length on each side.
    p.rotate(angle);
    QPainterPath l;
    l.moveTo(0, 0);
    l.cubicTo(length * 0.3, -length * 0.28, length * 0.75, -length * 0.22, length, 0);
    l.cubicTo(length * 0.75, length * 0.22, length * 0.3, length * 0.28, 0, 0);
    p.fillPath(l, color);
    // The midrib is faint white. Its width is length / 40, but never thinner than 0.6.
    p.setPen(QPen(alpha(Qt::white, 90), std::max(0.6, length / 40)));
    p.drawLine(QPointF(length * 0.1, 0), QPointF(length * 0.8, 0));
    p.restore();
}

// A spray of blossoms and leaves along a curved stem from `from` to `to`.
void spray(QPainter &p, QPointF from, QPointF to, qreal scale, QColor petal, QColor heart, QColor stem)
{
    QPainterPath s;
    // The control point is the midpoint pushed sideways by 18% of the stem's span. For (305, 340)
    // to (342, 284) the span is (37, -56), so the push is (-10.08, -6.66) and the stem bows up and
    // to the left.
    QPointF mid = (from + to) / 2 + QPointF((to - from).y() * 0.18, -(to - from).x() * 0.18);
    s.moveTo(from);
    s.quadTo(mid, to);
    p.setPen(QPen(stem, 1.6 * scale, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(s);
    // Four leaves at 20%, 40%, 60% and 80% along the stem. They alternate 40 degrees to either
    // side of the stem's direction.
    for (int i = 1; i <= 4; ++i) {
        qreal t = i / 5.0;
        QPointF pt = s.pointAtPercent(t);
        // angleAtPercent counts degrees anticlockwise, but QPainter::rotate turns clockwise on the
        // y-down canvas. Negating the angle lines the leaf up with the stem.
        qreal a = -s.angleAtPercent(t);
        leaf(p, pt, 11 * scale, a + (i % 2 ? -40 : 40), stem);
    }
    // The main blossom sits at the stem's end. A smaller, slightly lighter one is placed near 55%
    // and a single bud dot near 30%, with both offset up and away from the stem.
    blossom(p, to, 9 * scale, petal, heart, 10);
    blossom(p, s.pointAtPercent(0.55) + QPointF(4 * scale, -6 * scale), 6 * scale, petal.lighter(108), heart, 30);
    p.setPen(Qt::NoPen);
    p.setBrush(petal);
    p.drawEllipse(s.pointAtPercent(0.3) + QPointF(-3 * scale, -5 * scale), 2.6 * scale, 2.6 * scale);
}

void sparkle(QPainter &p, QPointF at, qreal r, QColor color)
{
    QPainterPath s;
    // Each arm is a quadratic curve whose control point is the centre, so the sides curve inward
    // and the star has four sharp points r away.
    s.moveTo(at.x(), at.y() - r);
    s.quadTo(at, QPointF(at.x() + r, at.y()));
    s.quadTo(at, QPointF(at.x(), at.y() + r));
    s.quadTo(at, QPointF(at.x() - r, at.y()));
    s.quadTo(at, QPointF(at.x(), at.y() - r));
    p.fillPath(s, color);
}

// The program's emblem: scissors over a comb inside a gold ring, in a disc of
// diameter d centred at c.
void emblem(QPainter &p, QPointF c, qreal d, bool withDisc = true)
{
    qreal r = d / 2;
    if (withDisc) {
        // The gradient centre is moved up and left of the disc centre, so the disc looks lit from
        // the upper left. Its radius of 1.3r reaches past the far edge.
        QRadialGradient g(c - QPointF(r * 0.3, r * 0.35), r * 1.3);
        g.setColorAt(0, kRose);
        g.setColorAt(0.55, kBerry);
        g.setColorAt(1, kPlum);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(c, r, r);
    }
    // The ring sits at 88% of the radius. Its line is 2.5% of the diameter, but never thinner than
    // 1.
    p.setPen(QPen(kGoldLight, std::max(1.0, d * 0.025)));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, r * 0.88, r * 0.88);
    QRectF box(c.x() - r * 0.62, c.y() - r * 0.62, r * 1.24, r * 1.24);
    // comb lying across, behind the scissors
    p.save();
    // Translating to the centre, rotating and translating back turns the comb 24 degrees
    // anticlockwise about the emblem's centre rather than about the origin.
    p.translate(c);
    p.rotate(-24);
    p.translate(-c);
    {
        QRectF combBox(c.x() - r * 0.74, c.y() - r * 0.62, r * 1.48, r * 1.24);
        // The comb box is wider than the scissors' box, 1.48r against 1.24r, and nudged down by 2%
        // of r.
        inBox(p, combBox.translated(0, r * 0.02), [&] {
            // A translucent dark outline of the comb's spine is stroked first. The fill drawn over
            // it leaves only the outer half as a rim.
            p.strokePath([&] {
                QPainterPath outline;
                outline.addRoundedRect(QRectF(4, 40, 92, 12), 6, 6);
                return outline;
            }(), QPen(alpha(kPlumDeep, 120), 2.4));
            glyphComb(p, kGoldLight, 15);
        });
    }
    p.restore();
    // The scissors are drawn after restore(), upright and on top of the rotated comb.
    inBox(p, box, [&] { glyphScissors(p, QColor("#fff7ee"), QColor("#fbe3ea"), kGold, alpha(kPlumDeep, 200)); });
}

// ---------------------------------------------------------------- tiles

// A 60 x 60 navigation tile: rounded, gradient, soft shadow, glyph in light colours.
using Glyph = void (*)(QPainter &, const Pal &);

void tile(QPainter &p, QPointF topLeft, QColor top, QColor bottom, Glyph glyph)
{
    // A tile always occupies 60 x 60 at topLeft. The visible rounded body is inset 1 unit, and the
    // gold hairline 1.5 units.
    QRectF r(topLeft, QSizeF(60, 60));
    QPainterPath tilePath = roundRect(r.adjusted(1, 1, -1, -1), 14);
    shadow(p, tilePath, QPointF(0, 3), 8, alpha(kPlumDeep, 95));
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillPath(tilePath, g);
    // a light sheen across the upper half
    QLinearGradient sheen(r.topLeft(), QPointF(r.left(), r.center().y()));
    sheen.setColorAt(0, alpha(Qt::white, 55));
    sheen.setColorAt(1, alpha(Qt::white, 0));
    // Clipping to the top 30 units limits the fading white sheen to the upper half of the tile.
    p.fillPath(tilePath.intersected(roundRect(QRectF(r.left(), r.top(), 60, 30), 0)), sheen);
    p.setPen(QPen(alpha(kGoldLight, 140), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(roundRect(r.adjusted(1.5, 1.5, -1.5, -1.5), 13.5));
    // glyph with a faint drop shadow for contrast on the lighter tiles
    QImage gl(QSize(60, 60) * 2, QImage::Format_ARGB32_Premultiplied);
    gl.fill(Qt::transparent);
    {
        QPainter q(&gl);
        setup(q);
        q.scale(2, 2);
        inBox(q, QRectF(9, 9, 42, 42), [&] { glyph(q, kOnTile); });
    }
    QImage sh = gl.copy();
    {
        QPainter q(&sh);
        // SourceIn replaces every colour with translucent plum but keeps the glyph's alpha, which
        // turns the copy into a silhouette.
        q.setCompositionMode(QPainter::CompositionMode_SourceIn);
        q.fillRect(sh.rect(), alpha(kPlumDeep, 110));
    }
    // The silhouette is drawn 1.2 units lower and the glyph on top of it, which gives a hard,
    // short drop shadow rather than a blurred one.
    p.drawImage(QRectF(r.left(), r.top() + 1.2, 60, 60), sh);
    p.drawImage(r, gl);
}

// ---------------------------------------------------------------- arrows

// A rounded arrow from a to b (straight), with a gold head; an optional caption
// in a pill at its middle.
void arrow(QPainter &p, QPointF a, QPointF b, const QString &caption = {})
{
    QLineF line(a, b);
    qreal len = line.length();
    // A unit vector along the arrow, with the normal turned 90 degrees from it, places the head
    // corners and the caption.
    QPointF unit = (b - a) / len;
    QPointF normal(-unit.y(), unit.x());
    const qreal head = 13, half = 7.5;
    // The shaft stops 11 units before the tip, so its round cap is hidden under the 13-unit head.
    QPointF shaftEnd = b - unit * (head - 2);

    // A wide, faint rose stroke is drawn under the thin shaft to make a soft halo along the line.
    p.setPen(QPen(alpha(kRose, 38), 8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(a, shaftEnd);
    p.setPen(QPen(kRose, 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(a, shaftEnd);
    // dotted start
    p.setPen(Qt::NoPen);
    p.setBrush(kRose);
    p.drawEllipse(a, 4.2, 4.2);
    p.setBrush(kCream);
    p.drawEllipse(a, 1.8, 1.8);

    QPainterPath h;
    h.moveTo(b);
    h.lineTo(b - unit * head + normal * half);
    // The head's back edge is a quadratic bending toward the tip through a control point 62% of
    // the head length back, which gives the head a notched back.
    h.quadTo(b - unit * (head * 0.62), b - unit * head - normal * half);
    h.closeSubpath();
    p.setPen(QPen(kPlum, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(kPlum);
    p.drawPath(h);

    if (!caption.isEmpty()) {
        QFont f = font(kSans, 12, QFont::Medium, 1);
        p.setFont(f);
        qreal w = textWidth(f, caption) + 18;
        QPointF m = (a + shaftEnd) / 2;
        // The pill is 22 units tall and 18 units wider than the caption, 9 units padding per side,
        // centred on the middle of the visible shaft.
        QRectF pill(m.x() - w / 2, m.y() - 11, w, 22);
        // Arrows more than 60 degrees from horizontal count as vertical and get the pill 10 units
        // to the right. Any other arrow gets the pill raised so its bottom is 9 units above the
        // line. For the arrow from (140, 100) to (310, 100) the middle is (219.5, 100), so the
        // pill top is at 69.
        if (qAbs(unit.x()) < 0.5)  // vertical arrow: caption beside it
            pill.moveLeft(m.x() + 10);
        else
            pill.moveTop(m.y() - 31);
        p.setPen(QPen(alpha(kRose, 120), 1));
        p.setBrush(QColor("#fffaf3"));
        p.drawRoundedRect(pill, 11, 11);
        p.setPen(kBerry);
        // The 4.5 added to the centre's y is the baseline that visually centres 12-pixel text in
        // the pill.
        text(p, caption, pill.center().x(), pill.center().y() + 4.5, Qt::AlignHCenter);
    }
}

// ---------------------------------------------------------------- pictures

QImage newImage(int w, int h, bool transparent)
{
    // Opaque pictures start from cream and icons from transparent. Both use the premultiplied
    // format that QPainter draws into fastest.
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(transparent ? QColor(Qt::transparent) : kCream);
    return img;
}

void paperTexture(QPainter &p, QRectF r, quint32 seed)
{
    // Faint speckle to keep large flat areas from looking synthetic.
    quint32 s = seed;
    // One speckle per 90 square units. The 498 x 356 splash gets 1969 of them.
    for (int i = 0; i < int(r.width() * r.height() / 90); ++i) {
        // A linear congruential step. The same seed gives the same speckles, so each run redraws
        // identical images. Dropping the low 8 bits avoids their short cycles.
        s = s * 1664525u + 1013904223u;
        qreal x = r.left() + (s >> 8) % int(r.width());
        s = s * 1664525u + 1013904223u;
        qreal y = r.top() + (s >> 8) % int(r.height());
        // The colour is picked from the lowest bit after the y step. Alpha 10 keeps each 1-pixel
        // speckle barely visible.
        p.fillRect(QRectF(x, y, 1, 1), alpha((s & 1) ? kGold : kRose, 10));
    }
}

QImage drawSplash()
{
    const int W = 498, H = 356;
    QImage img = newImage(W, H, false);
    QPainter p(&img);
    setup(p);

    // Background: cream on the left, a plum panel with an arch on the right.
    QLinearGradient bg(0, 0, 0, H);
    bg.setColorAt(0, QColor("#fdf8f1"));
    bg.setColorAt(1, QColor("#f6ebdc"));
    p.fillRect(img.rect(), bg);
    paperTexture(p, img.rect(), 7);

    QPainterPath panel;
    panel.moveTo(288, 0);
    // The panel's left edge curves in to about x = 268 and back out to 300 at the bottom. The gold
    // line below follows the same curve 7 units further left.
    panel.cubicTo(262, 90, 262, 260, 300, H);
    panel.lineTo(W, H);
    panel.lineTo(W, 0);
    panel.closeSubpath();
    QLinearGradient pg(300, 0, W, H);
    pg.setColorAt(0, kBerry);
    pg.setColorAt(0.55, kPlum);
    pg.setColorAt(1, kPlumDeep);
    p.fillPath(panel, pg);
    // gold line following the panel edge
    QPainterPath edge;
    edge.moveTo(281, 0);
    edge.cubicTo(255, 90, 255, 260, 293, H);
    p.setPen(QPen(kGoldLight, 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawPath(edge);

    // soft glow in the panel
    QRadialGradient glow(QPointF(392, 150), 130);
    glow.setColorAt(0, alpha(kRoseSoft, 120));
    glow.setColorAt(1, alpha(kRoseSoft, 0));
    p.fillPath(panel, glow);

    // Member card, tilted, behind the scissors.
    p.save();
    // Card coordinates are centred on (395, 222) and turned 12 degrees anticlockwise. The shadow
    // is made inside this frame, so it tilts with the card.
    p.translate(395, 222);
    p.rotate(-12);
    QRectF card(-72, -44, 144, 88);
    shadow(p, roundRect(card, 10), QPointF(3, 6), 10, alpha(Qt::black, 90));
    QLinearGradient cg(card.topLeft(), card.bottomRight());
    cg.setColorAt(0, QColor("#f9e3b0"));
    cg.setColorAt(0.5, kGoldLight);
    cg.setColorAt(1, QColor("#c99a46"));
    p.fillPath(roundRect(card, 10), cg);
    // A dark band across the upper part of the card. The small rectangle and two crossing lines
    // below it form a chip.
    p.fillRect(QRectF(-72, -28, 144, 15), alpha(kPlumDeep, 190));
    p.fillPath(roundRect(QRectF(-58, -4, 22, 17), 3), QColor("#fbe9c4"));
    p.setPen(QPen(alpha(QColor("#b28433"), 200), 0.8));
    p.drawLine(QPointF(-58, 4.5), QPointF(-36, 4.5));
    p.drawLine(QPointF(-47, -4), QPointF(-47, 13));
    p.setFont(font(kSerif, 13, QFont::Bold, 2));
    p.setPen(kPlumDeep);
    text(p, QStringLiteral("VIP"), 58, 34, Qt::AlignRight);
    p.setFont(font(kSans, 8, QFont::Normal, 1.5));
    p.setPen(alpha(kPlumDeep, 200));
    text(p, QStringLiteral("MEMBER  CARD"), -58, 34);
    p.restore();

    // Scissors and comb emblem.
    p.save();
    // Rotates the emblem 14 degrees about its own centre. The shadow disc is round, so only the
    // emblem's contents visibly turn.
    p.translate(392, 128);
    p.rotate(14);
    p.translate(-392, -128);
    shadow(p, circlePath(392, 128, 70), QPointF(2, 5), 12, alpha(Qt::black, 70));
    emblem(p, QPointF(392, 128), 140);
    p.restore();

    // flowers around the panel
    spray(p, QPointF(305, 340), QPointF(342, 284), 1.25, QColor("#f6c3d2"), kGold, alpha(kSage, 230));
    spray(p, QPointF(492, 20), QPointF(456, 48), 1.0, QColor("#f6c3d2"), kGold, alpha(kSage, 230));
    sparkle(p, QPointF(476, 96), 7, kGoldLight);
    sparkle(p, QPointF(310, 56), 5, kGoldPale);
    sparkle(p, QPointF(466, 300), 5, kGoldPale);

    // Title block on the cream side.
    const qreal left = 34;
    p.setPen(kGold);
    p.setFont(font(kSerif, 11, QFont::Bold, 3.2));
    text(p, QStringLiteral("BEAUTY & HAIR SALON"), left, 72);
    // A short gold rule 10 units under the small-caps line separates it from the title.
    p.fillRect(QRectF(left, 82, 34, 2), kGold);

    p.setPen(kPlum);
    p.setFont(font(kSerif, 25, QFont::Bold, 1));
    text(p, QStringLiteral("Darudov"), left, 122);
    p.setFont(font(kSerif, 26, QFont::Bold, 1));
    p.setPen(kPlumDeep);
    text(p, QStringLiteral("美容美发管理系统"), left, 162);

    // edition badge
    QFont badgeFont = font(kSans, 14, QFont::Medium, 3);
    // The badge is 30 units wider than its text, 15 per side, matching its 15-unit corner radius.
    // The text is moved 1.5 units right, half of its 3-pixel letter spacing.
    qreal bw = textWidth(badgeFont, QStringLiteral("美容美发版")) + 30;
    QRectF badge(left, 182, bw, 30);
    QLinearGradient bgd(badge.topLeft(), badge.topRight());
    bgd.setColorAt(0, kRose);
    bgd.setColorAt(1, kBerry);
    p.setPen(Qt::NoPen);
    p.setBrush(bgd);
    p.drawRoundedRect(badge, 15, 15);
    p.setFont(badgeFont);
    p.setPen(QColor("#fff7ee"));
    text(p, QStringLiteral("美容美发版"), badge.center().x() + 1.5, badge.center().y() + 5.5, Qt::AlignHCenter);

    p.setFont(font(kSans, 12, QFont::Normal, 1));
    p.setPen(alpha(kInk, 170));
    text(p, QStringLiteral("会员 · 收银 · 商品 · 库存 · 采购"), left, 242);

    // Bottom: progress hint.
    p.setPen(QPen(alpha(kGold, 150), 1));
    p.drawLine(QPointF(left, 300), QPointF(250, 300));
    // The gradient runs from x 34 to 150, exactly across the 116-unit bar, so the bar shows the
    // full rose-to-gold range.
    QLinearGradient prog(left, 0, 150, 0);
    prog.setColorAt(0, kRose);
    prog.setColorAt(1, kGold);
    p.fillRect(QRectF(left, 299, 116, 3), prog);
    p.setFont(font(kSans, 12, QFont::Normal, 1));
    p.setPen(kBerry);
    text(p, QStringLiteral("正在启动…"), left, 325);

    p.end();
    return img;
}

QImage drawBanner()
{
    const int W = 710, H = 70;
    QImage img = newImage(W, H, false);
    QPainter p(&img);
    setup(p);

    QLinearGradient bg(0, 0, W, 0);
    bg.setColorAt(0, kPlumDeep);
    bg.setColorAt(0.45, kPlum);
    bg.setColorAt(1, kRose);
    p.fillRect(img.rect(), bg);
    // light arcs on the right
    p.setPen(QPen(alpha(Qt::white, 28), 1.2));
    p.setBrush(Qt::NoBrush);
    // Five concentric outlines around (640, 35), radius 60 to 140 in steps of 20. Most of them
    // fall outside the 70-pixel height, so only arcs show.
    for (int i = 0; i < 5; ++i)
        p.drawEllipse(QPointF(640, 35), 60 + i * 20, 60 + i * 20);
    QRadialGradient glow(QPointF(600, 35), 200);
    glow.setColorAt(0, alpha(kRoseSoft, 80));
    glow.setColorAt(1, alpha(kRoseSoft, 0));
    p.fillRect(img.rect(), glow);

    // emblem
    shadow(p, circlePath(44, 35, 24), QPointF(0, 2), 6, alpha(Qt::black, 80));
    emblem(p, QPointF(44, 35), 48);

    p.setPen(QColor("#fff7ee"));
    QFont title = font(kSerif, 23, QFont::Bold, 1.5);
    p.setFont(title);
    text(p, QStringLiteral("Darudov美容美发管理系统"), 82, 38);
    qreal tw = textWidth(title, QStringLiteral("Darudov美容美发管理系统"));
    p.setFont(font(kSans, 11, QFont::Normal, 3));
    p.setPen(kGoldLight);
    text(p, QStringLiteral("美容美发版  ·  业务导航"), 83, 57);

    // flowers and sparkles at the right end
    Q_UNUSED(tw);
    // tagline on the right
    p.setFont(font(kSerif, 15, QFont::Medium, 2));
    p.setPen(kGoldPale);
    text(p, QStringLiteral("让美业经营更轻松"), 618, 41, Qt::AlignRight);
    p.setPen(QPen(alpha(kGoldLight, 170), 1));
    // tl is the left edge of the right-aligned tagline. A short rule ends 10 units before it, and
    // a sparkle sits 6 units beyond the rule's left end.
    qreal tl = 618 - textWidth(p.font(), QStringLiteral("让美业经营更轻松"));
    p.drawLine(QPointF(tl - 34, 35.5), QPointF(tl - 10, 35.5));
    sparkle(p, QPointF(tl - 40, 35.5), 3.5, kGoldLight);

    // a flowering branch entering from the lower right corner
    QPainterPath branch;
    // The branch starts at x = 712, past the 710-pixel width, so it appears to come in from
    // outside the picture.
    branch.moveTo(712, 64);
    branch.cubicTo(690, 58, 670, 44, 650, 22);
    p.setPen(QPen(alpha(QColor("#d9c3a0"), 230), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(branch);
    QPainterPath twig;
    // The twig leaves the branch 45% of the way along and curves up to (697, 22), where its
    // blossom sits.
    twig.moveTo(branch.pointAtPercent(0.45));
    twig.quadTo(QPointF(698, 36), QPointF(697, 22));
    p.drawPath(twig);
    const QColor leafColour = alpha(QColor("#c9dcbf"), 230);
    leaf(p, branch.pointAtPercent(0.25), 11, 200, leafColour);
    leaf(p, branch.pointAtPercent(0.62), 10, 160, leafColour);
    leaf(p, twig.pointAtPercent(0.5), 9, -20, leafColour);
    blossom(p, branch.pointAtPercent(1.0), 10, QColor("#fbd3df"), kGold, 8);
    blossom(p, branch.pointAtPercent(0.5) + QPointF(-6, 4), 7.5, QColor("#f8c4d3"), kGold, 40);
    blossom(p, twig.pointAtPercent(1.0), 8, QColor("#fde2ea"), kGold, 20);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor("#fbd3df"));
    p.drawEllipse(branch.pointAtPercent(0.8) + QPointF(-7, -1), 3, 3);
    sparkle(p, QPointF(636, 54), 4, kGoldPale);

    // gold rule at the bottom
    p.fillRect(QRectF(0, H - 3, W, 3), kGold);
    p.fillRect(QRectF(0, H - 3, W, 1), kGoldLight);
    p.end();
    return img;
}

QImage drawDiagram()
{
    const int W = 710, H = 398;
    QImage img = newImage(W, H, false);
    QPainter p(&img);
    setup(p);

    QLinearGradient bg(0, 0, 0, H);
    bg.setColorAt(0, QColor("#fcf7ef"));
    bg.setColorAt(1, QColor("#f7eddf"));
    p.fillRect(img.rect(), bg);
    paperTexture(p, img.rect(), 11);

    // Two soft lanes: goods (top row) and members (right column).
    auto lane = [&](QRectF r, const QString &name) {
        p.setPen(QPen(alpha(kGold, 110), 1, Qt::DashLine));
        p.setBrush(alpha(Qt::white, 120));
        p.drawRoundedRect(r, 16, 16);
        QFont f = font(kSans, 11, QFont::Medium, 2);
        p.setFont(f);
        qreal w = textWidth(f, name) + 20;
        // The name tag is 20 units tall and starts 10 units above the lane, so it straddles the
        // dashed border.
        QRectF tag(r.left() + 16, r.top() - 10, w, 20);
        p.setPen(Qt::NoPen);
        p.setBrush(kGoldPale);
        p.drawRoundedRect(tag, 10, 10);
        p.setPen(QColor("#8a6220"));
        text(p, name, tag.center().x(), tag.center().y() + 4, Qt::AlignHCenter);
    };
    // Lane rectangles are laid out around the tile positions below. Each tile and its label must
    // stay inside its lane.
    lane(QRectF(28, 36, 400, 126), QStringLiteral("商品进销存"));
    lane(QRectF(468, 36, 214, 322), QStringLiteral("会员服务"));
    lane(QRectF(246, 216, 202, 142), QStringLiteral("前台收银"));

    // Arrows between the icon tiles (tiles are 60 x 60 at the given corners;
    // labels sit at y + 64 .. y + 84 below each tile and are left clear).
    arrow(p, QPointF(140, 100), QPointF(310, 100), QStringLiteral("入库"));
    // x = 355 is the shelves tile's centre (325 + 30). The arrow starts at 166, below that tile's
    // label, which ends at 70 + 84 = 154, and stops before the register tile at y 250.
    arrow(p, QPointF(355, 166), QPointF(355, 238), QStringLiteral("销售出库"));
    arrow(p, QPointF(575, 280), QPointF(400, 280), QStringLiteral("刷卡消费"));
    arrow(p, QPointF(620, 238), QPointF(620, 166), QStringLiteral("积分"));

    // The top-left corners here must match the label spots in drawNavigationPreview, and the
    // positions where the window lays its labels.
    tile(p, {60, 70}, QColor("#d07a98"), kPlum, glyphTruck);
    tile(p, {325, 70}, QColor("#d9a64a"), QColor("#a8702a"), glyphShelves);
    tile(p, {325, 250}, kRose, kBerry, glyphRegister);
    tile(p, {590, 250}, QColor("#a8507f"), kPlumDeep, glyphMemberCard);
    tile(p, {590, 70}, QColor("#e07e8f"), QColor("#b44568"), glyphGift);

    // Hint at the lower left.
    QRectF hint(28, 252, 196, 106);
    p.setPen(Qt::NoPen);
    p.setBrush(alpha(kBlush, 150));
    p.drawRoundedRect(hint, 14, 14);
    // The blossom sits to the left of the heading, whose baseline is 5 units below the blossom's
    // centre.
    blossom(p, QPointF(52, 280), 10, kRoseSoft, kGold, 12);
    p.setFont(font(kSans, 13, QFont::Bold, 1));
    p.setPen(kPlum);
    text(p, QStringLiteral("业务流程"), 72, 285);
    p.setFont(font(kSans, 11.5, QFont::Normal, 0.5));
    p.setPen(alpha(kInk, 200));
    text(p, QStringLiteral("单击图标或文字，"), 44, 312);
    text(p, QStringLiteral("即可打开相应的功能窗口。"), 44, 333);
    spray(p, QPointF(222, 354), QPointF(204, 322), 0.7, kRoseSoft, kGold, alpha(kSage, 200));

    p.end();
    return img;
}

QImage drawAbout()
{
    const int W = 160, H = 220;
    QImage img = newImage(W, H, false);
    QPainter p(&img);
    setup(p);

    QLinearGradient bg(0, 0, W * 0.4, H);
    bg.setColorAt(0, kBerry);
    bg.setColorAt(0.6, kPlum);
    bg.setColorAt(1, kPlumDeep);
    p.fillRect(img.rect(), bg);
    QRadialGradient glow(QPointF(80, 70), 90);
    glow.setColorAt(0, alpha(kRoseSoft, 110));
    glow.setColorAt(1, alpha(kRoseSoft, 0));
    p.fillRect(img.rect(), glow);
    p.setPen(QPen(alpha(kGoldLight, 200), 1));
    p.setBrush(Qt::NoBrush);
    // The 0.5 offset puts the 1-pixel frame line on pixel centres, so it stays sharp.
    p.drawRoundedRect(QRectF(6.5, 6.5, W - 13, H - 13), 8, 8);

    shadow(p, circlePath(80, 72, 44), QPointF(0, 3), 8, alpha(Qt::black, 80));
    emblem(p, QPointF(80, 72), 88);

    p.setPen(QColor("#fff7ee"));
    p.setFont(font(kSerif, 19, QFont::Bold, 1));
    text(p, QStringLiteral("Darudov"), 80, 146, Qt::AlignHCenter);
    p.fillRect(QRectF(62, 154, 36, 1.5), kGoldLight);
    p.setPen(kGoldLight);
    p.setFont(font(kSans, 12, QFont::Medium, 3));
    // Centred on 81.5 rather than 80, half of the 3-pixel letter spacing, like the splash badge.
    text(p, QStringLiteral("美容美发版"), 81.5, 174, Qt::AlignHCenter);

    spray(p, QPointF(10, 214), QPointF(40, 192), 0.85, QColor("#f8c8d6"), kGold, alpha(QColor("#bcd3b0"), 220));
    spray(p, QPointF(152, 214), QPointF(124, 196), 0.7, QColor("#f8c8d6"), kGold, alpha(QColor("#bcd3b0"), 220));
    sparkle(p, QPointF(132, 30), 4.5, kGoldLight);
    sparkle(p, QPointF(26, 44), 3.5, kGoldPale);
    p.end();
    return img;
}

QImage drawToolIcon(Glyph glyph)
{
    QImage img = newImage(40, 40, true);
    QPainter p(&img);
    setup(p);
    // The 2-pixel margin keeps outlines that stick out of the 100-unit box inside the 40-pixel
    // icon. The box maps 1 design unit to 0.36 pixels.
    inBox(p, QRectF(2, 2, 36, 36), [&] { glyph(p, kFlat); });
    p.end();
    return img;
}

QImage drawAppIcon()
{
    const int S = 256;
    QImage img = newImage(S, S, true);
    QPainter p(&img);
    setup(p);
    // The square is 232 units wide and sits 2 units higher than centred. This leaves room below
    // for the shadow, which is shifted 4 units down.
    QRectF sq(12, 10, 232, 232);
    QPainterPath body = roundRect(sq, 54);
    shadow(p, body, QPointF(0, 4), 10, alpha(Qt::black, 70));
    QLinearGradient g(sq.topLeft(), sq.bottomRight());
    g.setColorAt(0, QColor("#d46a92"));
    g.setColorAt(0.5, kBerry);
    g.setColorAt(1, kPlumDeep);
    p.fillPath(body, g);
    QRadialGradient glow(QPointF(100, 80), 150);
    glow.setColorAt(0, alpha(Qt::white, 60));
    glow.setColorAt(1, alpha(Qt::white, 0));
    p.fillPath(body, glow);
    p.setPen(QPen(alpha(kGoldLight, 160), 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(roundRect(sq.adjusted(5, 5, -5, -5), 49));
    // No disc is drawn here: the rounded gradient square serves as the emblem's background, and
    // the ring and comb fill most of it.
    emblem(p, sq.center(), 216, false);
    blossom(p, QPointF(200, 58), 20, QColor("#fbd3df"), kGold, 8);
    leaf(p, QPointF(188, 70), 24, 150, QColor("#b9d2ad"));
    p.end();
    return img;
}

bool save(const QImage &img, const QDir &dir, const QString &name)
{
    QString path = dir.filePath(name);
    bool ok;
    // The format is chosen from the name's suffix. JPEG stores no alpha, so the image is first
    // flattened to RGB32. Every other name is written as PNG.
    if (name.endsWith(QLatin1String(".jpg"))) {
        QImage rgb = img.convertToFormat(QImage::Format_RGB32);
        ok = rgb.save(path, "JPEG", 93);
    } else {
        ok = img.save(path, "PNG");
    }
    // A line is printed for each file, whether or not it was written, so one failure does not hide
    // the others.
    std::printf("%s %s (%dx%d)\n", ok ? "wrote" : "FAILED", qPrintable(path), img.width(), img.height());
    return ok;
}

// The navigation chart as the window shows it: banner, diagram, and the text
// labels the window lays below each icon. For checking the layout by eye.
QImage drawNavigationPreview()
{
    // 70 + 398 = 468: the banner's height followed by the diagram's.
    QImage img(710, 468, QImage::Format_RGB32);
    img.fill(kCream);
    QPainter p(&img);
    setup(p);
    p.drawImage(0, 0, drawBanner());
    p.drawImage(0, 70, drawDiagram());
    p.setFont(font(kSans, 13));
    p.setPen(Qt::black);
    // These corners repeat the tile positions in drawDiagram. Each label sits 64 to 84 units below
    // its tile's top edge.
    const struct { int x, y; const char *label; } spots[] = {
        {60, 70, "采购商品"}, {325, 70, "商品类库存"}, {325, 250, "会员消费"},
        {590, 250, "会员资料"}, {590, 70, "兑换积分"}};
    for (const auto &s : spots) {
        // A 100-unit label box starting 20 units left of the tile is centred on the tile's middle
        // (x + 30). The extra 70 accounts for the banner above.
        QRectF r(s.x - 20, 70 + s.y + 64, 100, 20);
        p.drawText(r, Qt::AlignCenter, QString::fromUtf8(s.label));
        p.setPen(QPen(QColor(0, 160, 0, 140), 1, Qt::DotLine));
        // A dotted green square marks each 60 x 60 tile area so mismatches with the diagram can be
        // seen.
        p.drawRect(QRectF(s.x, 70 + s.y, 60, 60));
        p.setPen(Qt::black);
    }
    p.end();
    return img;
}

bool fontsPresent()
{
    // Both checks are needed. The family must be installed, and the face Qt actually resolves for
    // it must carry the same name. Otherwise a substitute font would be used.
    const QStringList families = QFontDatabase::families();
    bool ok = true;
    // Both families are checked even after one is missing, so a single run reports every missing
    // font.
    for (const char *f : {kSans, kSerif}) {
        // The face actually matched must be the Simplified Chinese one.
        if (!families.contains(QString::fromLatin1(f))
            || QFontInfo(font(f, 14)).family() != QString::fromLatin1(f)) {
            std::fprintf(stderr, "make-artwork: font \"%s\" is not installed (Debian: fonts-noto-cjk)\n", f);
            ok = false;
        }
    }
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    // Without a platform set, the offscreen plugin is chosen so the tool can run without a
    // display. A value already set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A QGuiApplication must exist before fonts are queried or text is painted, which is why it is
    // made before the font check.
    QGuiApplication app(argc, argv);
    // Preview mode takes exactly three arguments and writes a single image to the path given. The
    // format comes from that path's suffix.
    if (argc == 3 && qstrcmp(argv[1], "--preview") == 0) {
        if (!fontsPresent())
            return 1;
        return drawNavigationPreview().save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-artwork <output folder>\n"
                             "       make-artwork --preview <navigation chart mock-up.png>\n");
        return 2;
    }
    if (!fontsPresent())
        return 1;
    QDir dir(QString::fromLocal8Bit(argv[1]));
    // Missing folders are created with all their parents. The tool stops only if that fails.
    if (!dir.exists() && !QDir().mkpath(dir.path())) {
        std::fprintf(stderr, "make-artwork: cannot create %s\n", argv[1]);
        return 1;
    }

    bool ok = true;
    // The &= keeps going after a failure, so every file is attempted and the exit code still
    // reports any failure.
    ok &= save(drawSplash(), dir, QStringLiteral("splash.jpg"));
    ok &= save(drawBanner(), dir, QStringLiteral("banner.jpg"));
    ok &= save(drawDiagram(), dir, QStringLiteral("diagram.jpg"));
    ok &= save(drawAbout(), dir, QStringLiteral("about.jpg"));
    ok &= save(drawToolIcon(glyphFactory), dir, QStringLiteral("tb_ghs.png"));
    ok &= save(drawToolIcon(glyphMemberCard), dir, QStringLiteral("tb_kh.png"));
    ok &= save(drawToolIcon(glyphBottles), dir, QStringLiteral("tb_sp.png"));
    ok &= save(drawToolIcon(glyphCart), dir, QStringLiteral("tb_cg.png"));
    ok &= save(drawToolIcon(glyphRegister), dir, QStringLiteral("tb_xs.png"));
    ok &= save(drawToolIcon(glyphGift), dir, QStringLiteral("tb_dui.png"));
    // The 256-pixel icon is drawn once and reused both for app.png and as the source for every
    // smaller size.
    const QImage icon = drawAppIcon();
    ok &= save(icon, dir, QStringLiteral("app.png"));
    // The program's icon in the desktop's usual sizes (the menu entry's).
    for (int size : {16, 22, 24, 32, 48, 64, 128})
        ok &= save(icon.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation), dir,
                   QStringLiteral("app-%1.png").arg(size));
    // Exits with 1 if any save failed. Usage errors return 2 and missing fonts or an unusable
    // folder return 1.
    return ok ? 0 : 1;
}
