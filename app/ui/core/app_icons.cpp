/*
 * Paints the app's SVG icons in a given colour, either directly or from ready-made pixmaps. An
 * icon becomes a resource path, then the file's text, then a renderer for that text with the
 * colour put in; the picture cache sits on top and calls the direct painting only for a picture it
 * does not hold. Each of these stages keeps its results in a static table without a lock, so the
 * calls belong on the GUI thread, where pixmaps are used anyway. An icon that cannot be read or
 * parsed makes the paint functions return false with nothing drawn.
 */
#include "app/ui/core/app_icons.h"

#include "platform/diagnostics/log.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <cmath>
#include <memory>

namespace quorvel {

namespace {
// Gives the file name without folder or extension; it often differs from the enumerator, as with
// hub and "affiliate". The switch has no default label, so a compiler that warns about unhandled
// enumerators can point out a new icon without a name.
const char *iconFileName(AppIcon icon)
{
    switch (icon) {
    case AppIcon::showChart:
        return "chart-line";
    case AppIcon::checkCircle:
        return "circle-check";
    case AppIcon::close:
        return "x";
    case AppIcon::stop:
        return "player-stop";
    case AppIcon::folder:
        return "folder";
    case AppIcon::search:
        return "search";
    case AppIcon::hidden:
        return "eye-off";
    case AppIcon::sparkle:
        return "sparkles";
    case AppIcon::dropDown:
        return "chevron-down";
    case AppIcon::sortUp:
        return "arrow-up";
    case AppIcon::sortDown:
        return "arrow-down";
    case AppIcon::sidebar:
        return "layout-sidebar";
    case AppIcon::settings:
        return "settings";
    case AppIcon::plus:
        return "plus";
    case AppIcon::genericApp:
        return "apps";
    case AppIcon::resizeLeft:
        return "arrow-bar-to-left";
    case AppIcon::resizeRight:
        return "arrow-bar-to-right";
    case AppIcon::copy:
        return "copy";
    case AppIcon::clock:
        return "clock";
    case AppIcon::pause:
        return "player-pause";
    case AppIcon::chevronRight:
        return "chevron-right";
    case AppIcon::chat:
        return "message-circle";
    case AppIcon::bolt:
        return "bolt";
    case AppIcon::moveToFolder:
        return "folder-symlink";
    case AppIcon::swapKind:
        return "arrows-exchange";
    case AppIcon::lightBulb:
        return "bulb";
    case AppIcon::edit:
        return "edit";
    case AppIcon::link:
        return "link";
    case AppIcon::remove:
        return "trash";
    case AppIcon::addBox:
        return "square-plus";
    case AppIcon::newFolder:
        return "folder-plus";
    case AppIcon::apple:
        return "brand-apple";
    case AppIcon::android:
        return "brand-android";
    case AppIcon::storefront:
        return "building-store";
    case AppIcon::chevronUp:
        return "chevron-up";
    case AppIcon::info:
        return "info-circle";
    case AppIcon::extensionOff:
        return "puzzle-off";
    case AppIcon::globe:
        return "world";
    case AppIcon::category:
        return "category";
    case AppIcon::arrowDownRight:
        return "arrow-down-right";
    case AppIcon::arrowUpRight:
        return "arrow-up-right";
    case AppIcon::shield:
        return "shield";
    case AppIcon::target:
        return "target";
    case AppIcon::helpCircle:
        return "help-circle";
    case AppIcon::trophy:
        return "trophy";
    case AppIcon::starHalf:
        return "star-half";
    case AppIcon::brush:
        return "brush";
    case AppIcon::worldSearch:
        return "world-search";
    case AppIcon::hourglass:
        return "hourglass";
    case AppIcon::filter:
        return "filter";
    case AppIcon::eye:
        return "eye";
    case AppIcon::refresh:
        return "refresh";
    case AppIcon::language:
        return "language";
    case AppIcon::table:
        return "table";
    case AppIcon::download:
        return "download";
    case AppIcon::check:
        return "check";
    case AppIcon::adjustments:
        return "adjustments";
    case AppIcon::columns:
        return "columns";
    case AppIcon::puzzle:
        return "puzzle";
    case AppIcon::bell:
        return "bell";
    case AppIcon::route:
        return "route";
    case AppIcon::fold:
        return "fold";
    case AppIcon::starOutline:
        return "star";
    case AppIcon::users:
        return "users";
    case AppIcon::userPlus:
        return "user-plus";
    case AppIcon::upload:
        return "upload";
    case AppIcon::clipboard:
        return "clipboard";
    case AppIcon::arrowsSplit:
        return "arrows-split";
    case AppIcon::listSearch:
        return "list-search";
    case AppIcon::bulletList:
        return "list";
    case AppIcon::appGrid:
        return "layout-grid";
    case AppIcon::calendar:
        return "calendar";
    case AppIcon::scatterPlot:
        return "chart-dots";
    case AppIcon::mountain:
        return "mountain";
    case AppIcon::ban:
        return "ban";
    case AppIcon::listCheck:
        return "list-check";
    case AppIcon::questionMark:
        return "question-mark";
    case AppIcon::circleMinus:
        return "circle-minus";
    case AppIcon::leaderboard:
        return "chart-bar";
    case AppIcon::article:
        return "article";
    case AppIcon::alertCircle:
        return "alert-circle";
    case AppIcon::alertTriangle:
        return "alert-triangle";
    case AppIcon::minus:
        return "minus";
    case AppIcon::openInFull:
        return "arrows-maximize";
    case AppIcon::closeFullscreen:
        return "arrows-minimize";
    case AppIcon::mathFunction:
        return "math-function";
    case AppIcon::hub:
        return "affiliate";
    case AppIcon::terminal:
        return "terminal-2";
    case AppIcon::code:
        return "code";
    }
    // Reached only by a value with no case above; it gets the same cross as close.
    return "x";
}

// The icon's drawing, read once; empty when it cannot be read.
const QByteArray &iconSource(AppIcon icon)
{
    static QHash<int, QByteArray> sources;
    const auto found = sources.constFind(int(icon));
    if (found != sources.constEnd())
        return *found;
    QFile file(iconResource(icon));
    QByteArray data;
    if (file.open(QIODevice::ReadOnly))
        data = file.readAll();
    // An empty file counts as missing too. The empty text is stored below like any other, so the
    // line is logged once for an icon and not on each paint.
    if (data.isEmpty())
        logEvent("Icons", ("icon " + iconResource(icon) + " is missing").toStdString());
    // The reference points into the table, and a later insert may move the entries, so a caller
    // must be done with it before asking for another icon.
    return *sources.insert(int(icon), data);
}

// The icon's drawing read once for each colour: a button repainted under a passing drag
// label or on every hover change does not read its file's text again.
QSvgRenderer *tintedIconRenderer(AppIcon icon, const QColor &colour)
{
    const QByteArray &source = iconSource(icon);
    if (source.isEmpty())
        return nullptr;
    // Colours that differ only in alpha share one renderer: half-transparent red and solid red
    // both give the key 0xFFFF0000.
    const QRgb rgb = colour.rgb(); // the alpha is the painter's opacity, not the drawing's
    static QHash<QPair<int, QRgb>, std::shared_ptr<QSvgRenderer>> renderers;
    const QPair<int, QRgb> key(int(icon), rgb);
    // The stored pointer may be null, which means the drawing was tried before and is not valid.
    if (const auto found = renderers.constFind(key); found != renderers.constEnd())
        return found->get();
    constexpr qsizetype kept = 512; // icons times the colours a theme has, with room to spare
    // A full table is emptied as a whole, which destroys its renderers. A pointer returned earlier
    // may then dangle, so callers use it at once and do not keep it.
    if (renderers.size() >= kept)
        renderers.clear();
    // The outline icons stroke in "currentColor": that becomes the asked colour.
    QByteArray tinted = source;
    // HexRgb leaves the alpha out: a colour of 255, 128, 0 is written as "#ff8000". The
    // replacement works on a copy, so the shared source keeps its placeholder for the next colour.
    tinted.replace("currentColor", colour.name(QColor::HexRgb).toLatin1());
    auto renderer = std::make_shared<QSvgRenderer>(tinted);
    if (!renderer->isValid())
        renderer.reset(); // kept as missing: a damaged file is not read again on each paint
    return renderers.insert(key, std::move(renderer))->get();
}
} // namespace

QString iconResource(AppIcon icon)
{
    return QStringLiteral(":/icons/%1.svg").arg(QLatin1String(iconFileName(icon)));
}

// Returns before touching the painter when there is no renderer, so a caller can draw something
// else in its place with the painter's state unchanged.
bool paintIcon(QPainter &painter, AppIcon icon, const QRectF &box, const QColor &colour)
{
    QSvgRenderer *renderer = tintedIconRenderer(icon, colour);
    if (!renderer)
        return false;
    painter.save();
    // The colour's alpha multiplies the opacity already set: 0.5 on a painter at 0.5 draws at
    // 0.25. The restore below puts the old opacity back.
    painter.setOpacity(painter.opacity() * colour.alphaF());
    renderer->render(&painter, box);
    painter.restore();
    return true;
}

namespace {

// Holds what decides the pixels of a cached picture. The colour includes its alpha here, unlike in
// the renderer table, because the opacity is already drawn into the picture.
struct PictureKey
{
    AppIcon icon;
    QRgb colour;
    QSize size;
    qreal ratio;
    // Where the icon lies in the picture and how large, in 1/64 pixel as the rasterizer places it.
    QPoint place;
    // Kept apart from size, since boxes 15.5 and 16 wide can both lie within 16 whole pixels and
    // still look different.
    QSize extent;
    bool operator==(const PictureKey &) const = default;
};

// QHash finds this by the key's namespace, so it must stay beside PictureKey. It may use only
// fields that the equality compares, or equal keys could hash differently.
size_t qHash(const PictureKey &key, size_t seed = 0)
{
    return qHashMulti(seed, int(key.icon), key.colour, key.size.width(), key.size.height(), key.ratio, key.place.x(),
                      key.place.y(), key.extent.width(), key.extent.height());
}

// Rounding lets positions that differ only by floating-point noise share a picture: 0.25 and
// 0.2500001 both give 16.
int sixtyFourths(qreal pixels)
{
    return int(std::lround(pixels * 64));
}

} // namespace

bool paintIconFromCacheWhereItLies(QPainter &painter, AppIcon icon, const QRectF &box, const QColor &colour)
{
    // The smallest whole-pixel rectangle around the box. A box at (10.25, 4.5) of 16 × 16 gives
    // (10, 4) and 17 × 17; the icon then lies at (0.25, 0.5) in the picture, and its key has place
    // (16, 32) and extent (1024, 1024).
    const QRect whole = box.toAlignedRect();
    if (whole.isEmpty())
        return false;
    // A painter without a device counts as an unscaled screen.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The icon in the picture where it lies in the whole pixels around it: moved by whole
    // pixels, it covers the same parts of each pixel as when drawn in place.
    const QRectF inPicture(box.topLeft() - QPointF(whole.topLeft()), box.size());
    // Looked up for every icon of every painted row: a plain key, no text made for it.
    const PictureKey key{icon,
                         colour.rgba(),
                         whole.size(),
                         ratio,
                         QPoint(sixtyFourths(inPicture.x()), sixtyFourths(inPicture.y())),
                         QSize(sixtyFourths(inPicture.width()), sixtyFourths(inPicture.height()))};
    static QHash<PictureKey, QPixmap> pictures;
    auto found = pictures.constFind(key);
    if (found == pictures.constEnd()) {
        // The pixmap is sized in device pixels, 34 × 34 for 17 × 17 at a ratio of 2. Setting the
        // ratio next lets the painter on it go on working in logical units.
        QPixmap picture(whole.size() * ratio);
        picture.setDevicePixelRatio(ratio);
        // A new pixmap's content is undefined, so it is cleared before the icon is drawn over it.
        picture.fill(Qt::transparent);
        QPainter onPicture(&picture);
        onPicture.setRenderHint(QPainter::Antialiasing);
        const bool drawn = paintIcon(onPicture, icon, inPicture, colour);
        // The painter must let go of the pixmap before it is copied into the table or destroyed by
        // the return below.
        onPicture.end();
        // A failed drawing gets no picture. The next call tries again, which is cheap because the
        // tables below remember the failure.
        if (!drawn)
            return false;
        found = pictures.insert(key, picture);
    }
    // The painter's own opacity applies here, as the picture was drawn at full painter opacity;
    // that is why the key does not hold it.
    painter.drawPixmap(whole.topLeft(), *found);
    return true;
}

// Grows the box to whole pixels first, so the icon may come out slightly larger and shifted: 16 ×
// 16 at (10.25, 4.5) is drawn as 17 × 17 at (10, 4). The place in the key is then 0, so boxes at
// different offsets share a picture when their whole sizes match.
bool paintIconFromCache(QPainter &painter, AppIcon icon, const QRectF &box, const QColor &colour)
{
    return paintIconFromCacheWhereItLies(painter, icon, QRectF(box.toAlignedRect()), colour);
}

} // namespace quorvel
