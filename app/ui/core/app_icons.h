#pragma once

// The app's icons by role: outline icons bundled as SVG, drawn in one colour at any size.

#include <QColor>
#include <QRectF>

class QPainter;

namespace quorvel {

enum class AppIcon {
    showChart,
    checkCircle,
    close,
    stop,
    folder,
    search,
    hidden,
    sparkle,
    dropDown,
    sortUp,
    sortDown,
    sidebar,
    settings,
    plus,
    genericApp,
    resizeLeft,
    resizeRight,
    copy,
    clock,
    pause,
    chevronRight,
    chat,
    bolt,
    moveToFolder,
    swapKind,
    lightBulb,
    edit,
    link,
    remove,
    addBox,
    newFolder,
    // The stores, on the store line of an app.
    apple,
    android,
    storefront,
    // A disclosure that folds up; a mark that explains on hover.
    chevronUp,
    info,
    // A store without a module to read it.
    extensionOff,
    globe,
    category,
    // The keyword page's chips, filters, task marks and row actions.
    arrowDownRight,
    arrowUpRight,
    shield,
    target,
    helpCircle,
    trophy,
    starHalf,
    brush,
    worldSearch,
    hourglass,
    filter,
    eye,
    refresh,
    language,
    table,
    download,
    check,
    adjustments,
    columns,
    puzzle,
    bell,
    route,
    fold,
    starOutline,
    users,
    userPlus,
    // The ways to add keywords: a file, a pasted table, a spread, the store's suggestions.
    upload,
    clipboard,
    arrowsSplit,
    listSearch,
    // The keyword views.
    bulletList,
    appGrid,
    calendar,
    scatterPlot,
    // Verdict marks without an icon above.
    mountain,
    ban,
    listCheck,
    questionMark,
    circleMinus,
    // The workspace's tabs of the top charts and the listing.
    leaderboard,
    article,
    // The ends of background tasks and the numbers of a module.
    alertCircle,
    alertTriangle,
    mathFunction,
    // A pane that takes the whole height, and back.
    openInFull,
    closeFullscreen,
    // The map's zoom out, beside its plus.
    minus,
    // The kinds of modules: an MCP server, a program, a script.
    hub,
    terminal,
    code,
};
// The last role, so that a walk over every role needs no change when one is added.
inline constexpr AppIcon lastAppIcon = AppIcon::code;

// The bundled file of a role (":/icons/NAME.svg").
QString iconResource(AppIcon icon);
// Draws the icon into the box in the colour; false when its file is missing or damaged.
bool paintIcon(QPainter &painter, AppIcon icon, const QRectF &box, const QColor &colour);
// The same from a picture made once for each icon, colour, size and pixel ratio, for
// pieces painted over and over (the rows of a long list); the box is rounded to whole pixels.
bool paintIconFromCache(QPainter &painter, AppIcon icon, const QRectF &box, const QColor &colour);
// From a picture made once for each icon, colour, size, pixel ratio and place of the box
// within a pixel, for pieces that repaint at every change around them: a box between
// pixels is drawn where it lies, as paintIcon draws it.
bool paintIconFromCacheWhereItLies(QPainter &painter, AppIcon icon, const QRectF &box, const QColor &colour);

} // namespace quorvel
