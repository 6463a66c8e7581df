#pragma once

// The chrome of the intro's app-window mock-ups: the window frame, the pill tab strip, the
// sample app's and the sample idea's title bars, and the rows of the mock tray menu.

#include "app/ui/core/app_icons.h"

#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QString>

class QPainter;
class QWidget;

namespace quorvel {

struct MockTab
{
    AppIcon icon;
    QString label;
};

// The five workspace tabs (overview, keywords, charts, competitors, listing) and the
// idea's three (directions, keywords, charts).
QList<MockTab> sampleAppTabs();
QList<MockTab> sampleIdeaTabs();

// The frame's box: fill, side, radius 14 and its one shadow, over the whole picture.
void paintMockWindowBox(QPainter &painter, const QWidget *look, const QRectF &frame);
// The rounded shape the frame clips its header and content to.
QPainterPath mockWindowClip(const QRectF &frame);
// Where a framed window puts its header band and its content.
QRectF mockWindowHeaderBand(const QRectF &frame);
QRectF mockWindowContentArea(const QRectF &frame);

// The strip's tabs; the chosen one (if in the list) shows its label. Gives the size.
QSizeF paintMockTabStrip(QPainter &painter, const QWidget *look, const QList<MockTab> &tabs, int chosen);
QSizeF mockTabStripSize(const QList<MockTab> &tabs, int chosen);

// Title bars, left-aligned and centred vertically in a band of that height.
void paintSampleAppHeader(QPainter &painter, const QWidget *look, double bandHeight, int chosenTab);
void paintSampleIdeaHeader(QPainter &painter, const QWidget *look, double bandHeight);

// A tray menu row is 24 high with 10 of room at each side; a separator takes 11.
inline constexpr double mockMenuRowHeight = 24;
inline constexpr double mockMenuRowPadding = 10;
inline constexpr double mockMenuSeparatorHeight = 11;
void paintMockMenuSeparator(QPainter &painter, double top, double width, bool dark);

} // namespace quorvel
