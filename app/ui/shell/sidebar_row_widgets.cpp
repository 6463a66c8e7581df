/*
 * Paints the sidebar's rows by hand and answers where each piece of a row lies. The box methods
 * build on one another, starting from the icon or the arrow, and both painting and the shown-text
 * methods read them, so what is reported matches what is drawn. Texts go through CutLine, which
 * keeps its laid-out line until the text, font or width differs. Setters compare with the held
 * value first and ask for a repaint only on a difference. An app row also listens to the shared
 * icon store and takes its picture again when its own address is ready.
 */
#include "app/ui/shell/sidebar_row_widgets.h"

#include "app/texts/translations.h"
#include "app/ui/app_images/app_icon.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/app_icons.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/shared/translation_provider.h"
#include "app/ui/shell/app_tooltip.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace quorvel {

namespace {

QFont pixelFont(int pixels, QFont::Weight weight)
{
    QFont font(appFontFamily);
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

// The rows' fonts, made once: every paint and measure of a row reads them.
const QFont &nameLineFont()
{
    // Made at the first call and not at program load, because Qt's fonts need the application
    // object to exist. The other font and height helpers below work the same way.
    static const QFont font = pixelFont(13, QFont::DemiBold);
    return font;
}

const QFont &storeLineFont()
{
    static const QFont font = pixelFont(11, QFont::Normal);
    return font;
}

const QFont &headingFont()
{
    static const QFont font = pixelFont(12, QFont::DemiBold);
    return font;
}

constexpr int appBoxHeight = SidebarAppRow::rowHeight - 4;
constexpr int innerSpace = 8; // left and right inside an app row's box
constexpr int innerTop = 7;
// Moves the whole app row, since the text and the busy mark take their places from the icon's box.
constexpr int folderIndent = 14;
constexpr int storeIconSide = 11;
constexpr int busyMarkSide = 15;

// The heights of the rows' two text lines, measured once.
int nameLineHeight()
{
    // Kept for the rest of the run, so layout can ask for it on each call without measuring again.
    static const int height = QFontMetrics(nameLineFont()).height();
    return height;
}

int storeLineHeight()
{
    static const int height = QFontMetrics(storeLineFont()).height();
    return height;
}

AppIcon storeIcon(EStore store)
{
    switch (store) {
    case EStore::appStore:
        return AppIcon::apple;
    case EStore::googlePlay:
        return AppIcon::android;
    // Leaves the switch for the general storefront icon, as does a value outside the enum. With no
    // default label, compilers can warn when a new store is not handled here.
    case EStore::ruStore:
        break;
    }
    return AppIcon::storefront;
}

// Painted above the icon child, so the mark covers the icon's corner.
class BusyMark : public QWidget
{
public:
    // Mouse events pass through to the row below, so clicks, the hand cursor and the hint over the
    // mark stay the row's business.
    explicit BusyMark(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // A disc in the ground colour comes first, so the arc stands out from the icon underneath.
        painter.setBrush(paletteGround(this));
        painter.drawEllipse(QRectF(rect()));
        painter.setPen(QPen(paletteTextSecondary(this), 1.6));
        painter.setBrush(Qt::NoBrush);
        // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock. The
        // arc starts at the top and runs 270 degrees clockwise to nine o'clock, leaving the upper
        // left quarter open. The 2.8 inset keeps the stroke inside the disc.
        painter.drawArc(QRectF(rect()).adjusted(2.8, 2.8, -2.8, -2.8), 90 * 16, -270 * 16);
    }
};

QStaticText laidOut(const QString &line, const QFont &font)
{
    QStaticText text(line);
    text.setTextFormat(Qt::PlainText); // "&" and "<b>" as typed
    // Prepared with the same font that draw() sets on the painter; with another font Qt would have
    // to lay the text out again.
    text.prepare(QTransform(), font);
    return text;
}

} // namespace

// Returns a reference to the kept line, which the next call with other values overwrites, so
// callers that hold on to it take a copy. The width starts at -1, so a first call with a width of
// zero or more lays the text out.
const QString &CutLine::shown(const QString &text, const QFont &font, int width)
{
    if (width != m_width || font != m_font || text != m_text) {
        m_text = text;
        m_font = font;
        m_width = width;
        QString oneLine = text;
        for (QChar &c : oneLine)
            if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator ||
                c == QChar::ParagraphSeparator)
                c = QLatin1Char(' ');
        // Laid out whole first: most lines fit, and their text is shaped only once.
        m_laidOut = laidOut(oneLine, font);
        // Compares the laid-out width with the room given; only a line that is too long pays for a
        // second layout.
        if (m_laidOut.size().width() <= width) {
            m_shown = oneLine;
        } else {
            // A very narrow row can hand in a negative width, which is treated as zero.
            m_shown = QFontMetrics(font).elidedText(oneLine, Qt::ElideRight, std::max(0, width));
            if (m_shown != oneLine)
                m_laidOut = laidOut(m_shown, font);
        }
        // Only draw() needs the height, so it is measured there after a change and not for callers
        // that just want the text.
        m_lineHeight = -1;
    }
    return m_shown;
}

void CutLine::draw(QPainter &painter, const QRect &box, const QString &text, const QFont &font)
{
    // Called for its effect: it brings the kept layout up to date for this width before it is
    // drawn.
    shown(text, font, box.width());
    painter.setFont(font);
    if (m_lineHeight < 0)
        m_lineHeight = QFontMetrics(font).height();
    // Static text is placed by its top left corner, not its baseline. A 16-high line in a 20-high
    // box at 8 starts at 8 + 4 / 2 = 10.
    const int top = box.top() + (box.height() - m_lineHeight) / 2;
    painter.drawStaticText(QPointF(box.left(), top), m_laidOut);
}

SidebarAppRow::SidebarAppRow(const AppRow &row, bool inFolder, bool selected, bool busy, std::function<void()> open,
                             QWidget *parent)
    : QWidget(parent)
    , m_app(row.app)
    , m_inFolder(inFolder)
    , m_selected(selected)
    , m_busy(busy)
    , m_open(std::move(open))
{
    setFixedHeight(rowHeight);
    // The same form as the key treeNodeKey() gives an app's row.
    setObjectName(QStringLiteral("app ") + row.app.id);
    setCursor(Qt::PointingHandCursor);
    takeIcon();
    // The store is shared and its signal names only an address, so each row picks out its own.
    // Passing the row as context ends the connection when the row is destroyed.
    connect(&app_images::AppIconStore::instance(), &app_images::AppIconStore::iconReady, this,
            [this](const QUrl &ready) {
                if (!m_iconAddress.isEmpty() && ready == m_iconAddress) {
                    takeIcon();
                    update(iconBox());
                }
            });
    // The row owns the mark as its Qt parent. The mark exists from the start and is only shown or
    // hidden later.
    m_busyMark = new BusyMark(this);
    m_busyMark->setGeometry(busyMarkBox());
    m_busyMark->setVisible(m_busy);
}

void SidebarAppRow::takeIcon()
{
    // Drawn by the row itself: one widget less for each row of a long list.
    m_iconAddress = m_app.iconUrl ? QUrl(*m_app.iconUrl) : QUrl();
    // Dropped before asking again, so an app that lost or changed its icon does not keep the
    // former picture.
    m_iconImage.reset();
    if (!m_iconAddress.isEmpty())
        m_iconImage = app_images::AppIconStore::instance().iconFor(m_iconAddress);
}

void SidebarAppRow::setApp(const TrackedApp &app, bool inFolder)
{
    if (app == m_app && inFolder == m_inFolder)
        return;
    // Worked out here because m_app, the old side of the comparison, is replaced further down.
    const bool newIcon = app.iconUrl != m_app.iconUrl;
    // A change the row does not show (its place in the folder, after a drop above it)
    // paints nothing again.
    const bool sameLook = !newIcon && inFolder == m_inFolder && app.name == m_app.name && app.store == m_app.store;
    // Filled only when everything else looks the same; otherwise a repaint is already certain and
    // the line can wait until it is drawn.
    std::optional<QString> line;
    if (sameLook)
        line = appStoreLine(texts::uiTextsOf(this), app, inFolder);
    // storeLine() still describes the old app here, so this must come before m_app is assigned.
    const bool repaint = !sameLook || *line != storeLine();
    m_app = app;
    m_inFolder = inFolder;
    // Either the new line just worked out or nothing, in which case storeLine() makes it from the
    // new app at its next call.
    m_storeLine = std::move(line);
    if (newIcon)
        takeIcon();
    if (!repaint)
        return;
    // Moving in or out of a folder shifts the icon by 14 pixels, and the mark is a child widget
    // that does not follow by itself.
    m_busyMark->setGeometry(busyMarkBox());
    update();
}

void SidebarAppRow::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

void SidebarAppRow::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    // Showing or hiding a child makes Qt repaint its area, so the row needs no update() of its
    // own.
    m_busyMark->setVisible(busy);
}

QRect SidebarAppRow::iconBox() const
{
    return {(m_inFolder ? folderIndent : 0) + innerSpace, innerTop, iconSide, iconSide};
}

QRect SidebarAppRow::busyMarkBox() const
{
    // Over the icon's lower right corner, reaching 4 pixels past its edges.
    const QRect icon = iconBox();
    // QRect's right() and bottom() are the last pixel inside, hence the + 1 here and in the boxes
    // below. Outside a folder the icon covers 8 to 39 across, so the mark starts at 39 + 1 + 4 -
    // 15 = 29 and ends 4 pixels past the icon.
    return {icon.right() + 1 + 4 - busyMarkSide, icon.bottom() + 1 + 4 - busyMarkSide, busyMarkSide, busyMarkSide};
}

QFont SidebarAppRow::nameFont() const
{
    return nameLineFont();
}

QRect SidebarAppRow::textColumn() const
{
    const int left = iconBox().right() + 1 + 10;
    // As tall as the icon, so the two text lines are centred against it. A 200-wide row outside a
    // folder gives left 50 and width 200 - 8 - 50 = 142; a row too narrow gives 0.
    return {left, innerTop, std::max(0, width() - innerSpace - left), iconSide};
}

QRect SidebarAppRow::nameBox() const
{
    const QRect column = textColumn();
    // Centres both lines and the 2 pixels between them as one block. With heights of 15 and 13 the
    // top is 7 + (32 - 15 - 2 - 13) / 2 = 8, and the store line starts at 25.
    const int top = column.top() + (column.height() - nameLineHeight() - 2 - storeLineHeight()) / 2;
    return {column.left(), top, column.width(), nameLineHeight()};
}

QRect SidebarAppRow::storeIconBox() const
{
    const QRect name = nameBox();
    return {name.left(), name.bottom() + 1 + 2 + (storeLineHeight() - storeIconSide) / 2, storeIconSide, storeIconSide};
}

QString SidebarAppRow::storeLine() const
{
    // uiTextsOf() is called with a non-const widget, hence the cast. The result stays until
    // setApp() replaces it.
    if (!m_storeLine)
        m_storeLine = appStoreLine(texts::uiTextsOf(const_cast<SidebarAppRow *>(this)), m_app, m_inFolder);
    return *m_storeLine;
}

QRect SidebarAppRow::storeTextBox() const
{
    const QRect name = nameBox();
    const int left = storeIconBox().right() + 1 + 4;
    return {left, name.bottom() + 1 + 2, std::max(0, name.right() + 1 - left), storeLineHeight()};
}

QString SidebarAppRow::shownName() const
{
    return m_nameLine.shown(m_app.name, nameFont(), nameBox().width());
}

QString SidebarAppRow::shownStoreLine() const
{
    return m_storeText.shown(storeLine(), storeLineFont(), storeTextBox().width());
}

bool SidebarAppRow::event(QEvent *event)
{
    // The hint is worked out only when asked for.
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const texts::Translations &texts = texts::uiTextsOf(this);
        // The box passed along bounds the hint: Qt hides it once the mouse leaves that area, so
        // the mark and the rest of the row can each show their own.
        if (m_busy && busyMarkBox().contains(help->pos()))
            QToolTip::showText(help->globalPos(), texts.shell().appBusy(), this, busyMarkBox());
        else
            QToolTip::showText(help->globalPos(), appTileTooltip(texts, m_app), this, rect());
        return true;
    }
    return QWidget::event(event);
}

void SidebarAppRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(m_inFolder ? folderIndent : 0, 0, width() - (m_inFolder ? folderIndent : 0), appBoxHeight);
    if (m_selected || m_hovered) {
        // A row neither selected nor hovered gets no box. When both apply, the selected fill wins.
        const BoxDecoration decoration = roundedBoxDecoration(this, m_selected);
        painter.setPen(decoration.border ? QPen(QColor::fromRgba(*decoration.border), 1) : QPen(Qt::NoPen));
        painter.setBrush(m_selected ? paletteChipFill(this) : paletteHover(this));
        // Half a pixel inwards puts the 1-pixel border on pixel centres, which keeps its straight
        // edges sharp.
        painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), decoration.radius, decoration.radius);
    }
    app_images::paintAppIcon(painter, QRectF(iconBox()), m_iconImage, this);
    // Each text one line, cut with an ellipsis, drawn as plain text: "&" is no shortcut
    // mark and "<b>" no markup.
    // One look-up of the theme for the row's colours: each one walks up the parents.
    const Palette &palette = paletteOf(this);
    const QColor secondary = palette.colour(PaletteRole::textSecondary);
    painter.setPen(m_selected ? palette.colour(PaletteRole::text) : secondary);
    m_nameLine.draw(painter, nameBox(), m_app.name, nameFont());
    paintIconFromCache(painter, storeIcon(m_app.store), QRectF(storeIconBox()), secondary);
    painter.setPen(secondary);
    m_storeText.draw(painter, storeTextBox(), storeLine(), storeLineFont());
}

void SidebarAppRow::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_hovered = true;
    update();
}

void SidebarAppRow::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_hovered = false;
    update();
}

// The colour function is called at each paint without a check, so a real function must be passed.
SidebarHeadingRow::SidebarHeadingRow(const QString &text, QColor (*colour)(const QWidget *), QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_colour(colour)
{
    setFixedHeight(rowHeight);
}

void SidebarHeadingRow::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    update();
}

QFont SidebarHeadingRow::textFont() const
{
    return headingFont();
}

QRect SidebarHeadingRow::textBox() const
{
    // The larger space above sets a heading apart from the rows before it. A 200-wide row gives a
    // text box 188 by 20 at (6, 8).
    return rect().adjusted(6, 8, -6, -2);
}

QString SidebarHeadingRow::shownText() const
{
    return m_line.shown(m_text, textFont(), textBox().width());
}

void SidebarHeadingRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(m_colour(this));
    m_line.draw(painter, textBox(), m_text, textFont());
}

namespace {

constexpr int folderArrowSide = 12;
constexpr int folderIconSide = 14;

const QFont &folderNameFont()
{
    return headingFont();
}

const QFont &folderCountFont()
{
    return storeLineFont();
}

} // namespace

SidebarFolderRow::SidebarFolderRow(const FolderRow &row, bool open, QWidget *parent)
    : QWidget(parent)
    , m_name(row.folder.name)
    , m_count(row.count)
    , m_open(open)
{
    setFixedHeight(rowHeight);
}

void SidebarFolderRow::setFolder(const FolderRow &row, bool open)
{
    if (row.folder.name == m_name && row.count == m_count && open == m_open)
        return;
    m_name = row.folder.name;
    m_count = row.count;
    m_open = open;
    update();
}

QRect SidebarFolderRow::arrowBox() const
{
    // The text sits 8 below the row's top and 2 above its bottom, like the group rows'.
    const int middle = 8 + (rowHeight - 10) / 2;
    return {4, middle - folderArrowSide / 2, folderArrowSide, folderArrowSide};
}

QRect SidebarFolderRow::iconBox() const
{
    const QRect arrow = arrowBox();
    // Centred on the arrow's middle: the arrow covers 12 to 23 down, its centre rounds to 17, and
    // 17 + 1 - 14 / 2 = 11 puts the icon at 11 to 24.
    return {arrow.right() + 1 + 4, arrow.center().y() + 1 - folderIconSide / 2, folderIconSide, folderIconSide};
}

int SidebarFolderRow::countWidth() const
{
    // The measured count starts at -1, which no number of apps equals, so the first call measures.
    if (m_measuredCount != m_count) {
        m_countWidth = QFontMetrics(folderCountFont()).horizontalAdvance(countText());
        m_measuredCount = m_count;
    }
    return m_countWidth;
}

QRect SidebarFolderRow::countBox() const
{
    const int width = countWidth();
    return {std::max(0, this->width() - 6 - width), 8, width, rowHeight - 10};
}

QRect SidebarFolderRow::nameBox() const
{
    const int left = iconBox().right() + 1 + 6;
    // The name gets what the count leaves, so a longer count shortens the name. In a 200-wide row
    // a 7-wide count starts at 187 and the name gets 187 - 8 - 40 = 139.
    return {left, 8, std::max(0, countBox().left() - 8 - left), rowHeight - 10};
}

QString SidebarFolderRow::shownName() const
{
    return m_nameLine.shown(m_name, folderNameFont(), nameBox().width());
}

void SidebarFolderRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Palette &palette = paletteOf(this);
    const QColor secondary = palette.colour(PaletteRole::textSecondary);
    const QColor muted = palette.colour(PaletteRole::muted);
    const QRectF arrow(arrowBox());
    if (m_open) {
        // The same arrow turned a quarter to point down.
        painter.save();
        // Turns about the arrow's own centre: without the two moves the rotation would swing it
        // around the row's corner. Restoring afterwards keeps the folder icon and texts upright.
        painter.translate(arrow.center());
        painter.rotate(90);
        painter.translate(-arrow.center());
        paintIconFromCache(painter, AppIcon::chevronRight, arrow, muted);
        painter.restore();
    } else {
        paintIconFromCache(painter, AppIcon::chevronRight, arrow, muted);
    }
    paintIconFromCache(painter, AppIcon::folder, QRectF(iconBox()), secondary);
    painter.setPen(secondary);
    m_nameLine.draw(painter, nameBox(), m_name, folderNameFont());
    painter.setPen(muted);
    painter.setFont(folderCountFont());
    painter.drawText(countBox(), Qt::AlignRight | Qt::AlignVCenter, countText());
}

} // namespace quorvel
