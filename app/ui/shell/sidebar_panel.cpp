#include "app/ui/shell/sidebar_panel.h"

#include "app/texts/translations.h"
#include "app/ui/controls/square_icon_button.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/animation.h"
#include "app/ui/core/overlay.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/marks/drag_label.h"
#include "app/ui/marks/empty_states.h"
#include "app/ui/marks/logo_mark.h"
#include "app/ui/app_images/app_icon.h"
#include "app/ui/shared/translation_provider.h"
#include "app/ui/shell/app_tooltip.h"
#include "app/ui/shell/shell_controller.h"
#include "app/ui/shell/sidebar_footer.h"
#include "app/ui/shell/sidebar_menus.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace quorvel {

namespace {

QLabel *smallLabel(const QString &text, QWidget *parent, int pixels, QFont::Weight weight, const QColor &colour)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText); // names show as typed, never as markup
    label->setText(text);
    QFont font(appFontFamily);
    font.setPixelSize(pixels);
    font.setWeight(weight);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

} // namespace

namespace {

QFont pixelFont(int pixels, QFont::Weight weight)
{
    QFont font(appFontFamily);
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

constexpr int appBoxHeight = SidebarAppRow::rowHeight - 4;
constexpr int innerSpace = 8; // left and right inside an app row's box
constexpr int innerTop = 7;
constexpr int folderIndent = 14;
constexpr int storeIconSide = 11;
constexpr int busyMarkSide = 15;

// The heights of the rows' two text lines, measured once.
int nameLineHeight()
{
    static const int height = QFontMetrics(pixelFont(13, QFont::DemiBold)).height();
    return height;
}

int storeLineHeight()
{
    static const int height = QFontMetrics(pixelFont(11, QFont::Normal)).height();
    return height;
}

AppIcon storeIcon(EStore store)
{
    switch (store) {
    case EStore::appStore:
        return AppIcon::apple;
    case EStore::googlePlay:
        return AppIcon::android;
    case EStore::ruStore:
        break;
    }
    return AppIcon::storefront;
}

// Painted above the icon child, so the mark covers the icon's corner.
class BusyMark : public QWidget
{
public:
    explicit BusyMark(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(paletteGround(this));
        painter.drawEllipse(QRectF(rect()));
        painter.setPen(QPen(paletteTextSecondary(this), 1.6));
        painter.setBrush(Qt::NoBrush);
        painter.drawArc(QRectF(rect()).adjusted(2.8, 2.8, -2.8, -2.8), 90 * 16, -270 * 16);
    }
};

} // namespace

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
        m_shown = QFontMetrics(font).elidedText(oneLine, Qt::ElideRight, std::max(0, width));
        m_laidOut = QStaticText(m_shown);
        m_laidOut.setTextFormat(Qt::PlainText); // "&" and "<b>" as typed
        m_laidOut.prepare(QTransform(), font);
        m_lineHeight = -1;
    }
    return m_shown;
}

void CutLine::draw(QPainter &painter, const QRect &box, const QString &text, const QFont &font)
{
    shown(text, font, box.width());
    painter.setFont(font);
    if (m_lineHeight < 0)
        m_lineHeight = QFontMetrics(font).height();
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
    setObjectName(QStringLiteral("app ") + row.app.id);
    setCursor(Qt::PointingHandCursor);
    takeIcon();
    connect(&app_images::AppIconStore::instance(), &app_images::AppIconStore::iconReady, this,
            [this](const QUrl &ready) {
                if (!m_iconAddress.isEmpty() && ready == m_iconAddress) {
                    takeIcon();
                    update(iconBox());
                }
            });
    m_busyMark = new BusyMark(this);
    m_busyMark->setGeometry(busyMarkBox());
    m_busyMark->setVisible(m_busy);
}

void SidebarAppRow::takeIcon()
{
    // Drawn by the row itself: one widget less for each row of a long list.
    m_iconAddress = m_app.iconUrl ? QUrl(*m_app.iconUrl) : QUrl();
    m_iconImage.reset();
    if (!m_iconAddress.isEmpty())
        m_iconImage = app_images::AppIconStore::instance().iconFor(m_iconAddress);
}

void SidebarAppRow::setApp(const TrackedApp &app, bool inFolder)
{
    if (app == m_app && inFolder == m_inFolder)
        return;
    const bool newIcon = app.iconUrl != m_app.iconUrl;
    m_app = app;
    m_inFolder = inFolder;
    m_storeLine.reset();
    if (newIcon)
        takeIcon();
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
    return {icon.right() + 1 + 4 - busyMarkSide, icon.bottom() + 1 + 4 - busyMarkSide, busyMarkSide, busyMarkSide};
}

QFont SidebarAppRow::nameFont() const
{
    return pixelFont(13, QFont::DemiBold);
}

QRect SidebarAppRow::textColumn() const
{
    const int left = iconBox().right() + 1 + 10;
    return {left, innerTop, std::max(0, width() - innerSpace - left), iconSide};
}

QRect SidebarAppRow::nameBox() const
{
    const QRect column = textColumn();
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
    return m_storeText.shown(storeLine(), pixelFont(11, QFont::Normal), storeTextBox().width());
}

bool SidebarAppRow::event(QEvent *event)
{
    // The hint is worked out only when asked for.
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const texts::Translations &texts = texts::uiTextsOf(this);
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
        const BoxDecoration decoration = roundedBoxDecoration(this, m_selected);
        painter.setPen(decoration.border ? QPen(QColor::fromRgba(*decoration.border), 1) : QPen(Qt::NoPen));
        painter.setBrush(m_selected ? paletteChipFill(this) : paletteHover(this));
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
    m_storeText.draw(painter, storeTextBox(), storeLine(), pixelFont(11, QFont::Normal));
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
    return pixelFont(12, QFont::DemiBold);
}

QRect SidebarHeadingRow::textBox() const
{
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

QFont folderNameFont()
{
    return pixelFont(12, QFont::DemiBold);
}

QFont folderCountFont()
{
    return pixelFont(11, QFont::Normal);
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
    return {arrow.right() + 1 + 4, arrow.center().y() + 1 - folderIconSide / 2, folderIconSide, folderIconSide};
}

QRect SidebarFolderRow::countBox() const
{
    const int width = QFontMetrics(folderCountFont()).horizontalAdvance(countText());
    return {std::max(0, this->width() - 6 - width), 8, width, rowHeight - 10};
}

QRect SidebarFolderRow::nameBox() const
{
    const int left = iconBox().right() + 1 + 6;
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

SidebarPanel::SidebarPanel(ShellController *shell, Actions actions, QWidget *parent)
    : QWidget(parent)
    , m_shell(shell)
    , m_actions(std::move(actions))
    , m_search(new SidebarSearchField(this))
    , m_scroll(new QScrollArea(this))
    , m_list(new SidebarList(shell))
{
    setObjectName(QStringLiteral("sidebarPanel"));
    const texts::Translations &texts = texts::uiTextsOf(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new SidebarHeaderBar(this);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 0, 12, 0);
    headerRow->setSpacing(0);
    auto *toggle = new SquareIconButton(AppIcon::sidebar, texts.shell().foldSidebar(), m_actions.toggle, 32);
    toggle->setObjectName(QStringLiteral("sidebarToggle"));
    headerRow->addWidget(toggle);
    headerRow->addSpacing(10);
    auto *logo = new LogoMark(22, header);
    logo->setObjectName(QStringLiteral("sidebarLogo"));
    headerRow->addWidget(logo);
    headerRow->addSpacing(8);
    headerRow->addWidget(new SidebarTitle(QStringLiteral("Quorvel"), header), 1);
    layout->addWidget(header);

    // The field's and the button's boxes keep the row's spaces; their halo rooms lie inside them.
    auto *searchRow = new QWidget(this);
    searchRow->setObjectName(QStringLiteral("sidebarSearchRow"));
    auto *searchLayout = new QHBoxLayout(searchRow);
    constexpr int halo = TextField::haloRoom;
    static_assert(halo == PressableControl::haloMargin);
    searchLayout->setContentsMargins(12 - halo, 10 - halo, 8 - halo, 6 - halo);
    searchLayout->setSpacing(6 - 2 * halo);
    m_search->setPlaceholderText(texts.shell().searchApps());
    m_search->setText(m_shell->searchText.value());
    searchLayout->addWidget(m_search, 1);
    auto *add = new SidebarAddButton(m_shell, m_actions.addApp, searchRow);
    add->setFixedHeight(m_search->sizeHint().height()); // the row keeps the field's height
    searchLayout->addWidget(add);
    layout->addWidget(searchRow);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) { m_shell->searchText.set(text); });

    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setWidget(m_list);
    // Placing the list turns its fill on; the panel's ground (glass too) shows through it.
    m_list->setAutoFillBackground(false);
    // The thin bar keeps off the panel's edge, so its thumb never reads as a wider divider.
    auto *listBox = new QWidget(this);
    auto *listRow = new QHBoxLayout(listBox);
    listRow->setContentsMargins(0, 0, scrollBarEdgeSpace, 0);
    listRow->addWidget(m_scroll);
    layout->addWidget(listBox, 1);

    layout->addWidget(new SidebarFooter(
        shell,
        [this] {
            if (m_actions.closeDrawer)
                m_actions.closeDrawer();
            if (m_actions.openSettings)
                m_actions.openSettings();
        },
        this));

    for (SharedValueBase *value : std::initializer_list<SharedValueBase *>{
             &m_shell->apps, &m_shell->folders, &m_shell->folderDragging, &m_shell->draggedApp, &m_shell->openAppId,
             &m_shell->tasks, &m_shell->searchText, &m_shell->hiddenStores, &m_shell->loading})
        connect(value, &SharedValueBase::changed, this, &SidebarPanel::scheduleRebuild);
    for (SharedValueBase *value : std::initializer_list<SharedValueBase *>{&m_shell->apps, &m_shell->folders})
        connect(value, &SharedValueBase::changed, this, [this] {
            m_searchIndex.reset();
            m_restingRows.reset();
        });
    m_list->setRowPieces({[this](const SidebarRow &row) { return makePiece(row); },
                          [this](QWidget *piece, const SidebarRow &row) { refreshPiece(piece, row); }});
    m_list->setBeforeRead([this] { rebuildIfStale(); });
    rebuild();
}

void SidebarPanel::scheduleRebuild()
{
    m_stale = true;
    if (m_rebuildPosted)
        return;
    m_rebuildPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_rebuildPosted = false;
            rebuildIfStale();
        },
        Qt::QueuedConnection);
}

void SidebarPanel::rebuildIfStale() const
{
    // Reading the rows is what makes them current: the widgets are a view of the values.
    if (m_stale)
        const_cast<SidebarPanel *>(this)->rebuild();
}

QStringList SidebarPanel::shownKeys() const
{
    rebuildIfStale();
    return m_keys;
}

QString SidebarPanel::noteText() const
{
    rebuildIfStale();
    return m_note;
}

QWidget *SidebarPanel::rowOf(const QString &key) const
{
    return m_list->rowWidget(key);
}

void SidebarPanel::rebuild()
{
    m_stale = false;
    if (m_search->text() != m_shell->searchText.value())
        m_search->setText(m_shell->searchText.value());
    const texts::Translations &texts = texts::uiTextsOf(this);
    m_note.clear();
    std::shared_ptr<const SidebarRowSet> set;
    if (m_shell->loading.value()) {
        // The first load: nothing yet, not "No apps yet".
    } else if (m_shell->apps.value().empty() && m_shell->folders.value().empty()) {
        m_note = texts.shell().noApps();
    } else {
        // The search's part of the index is made at the first search after a change.
        const bool searching = m_shell->isSidebarSearching();
        if (!m_searchIndex || (searching && !m_searchIndex->forSearch))
            m_searchIndex = sidebarSearchIndex(m_shell->sharedAppTree(), m_shell->apps.value(),
                                               m_shell->folders.value(), searching);
        // The filters only: the apps and folders are in the index.
        SidebarState filters;
        filters.searchText = m_shell->searchText.value();
        filters.hiddenStores = m_shell->hiddenStores.value();
        filters.draggedApp = m_shell->draggedApp.value();
        filters.folderDragging = m_shell->folderDragging.value();
        const RestingFilters resting{filters.hiddenStores, filters.draggedApp, filters.folderDragging};
        if (searching) {
            set = makeSidebarRowSet(sidebarSearchRows(filters, *m_searchIndex));
        } else if (m_restingRows && resting == m_restingFilters) {
            set = m_restingRows;
        } else {
            set = makeSidebarRowSet(sidebarSearchRows(filters, *m_searchIndex));
            m_restingRows = set;
            m_restingFilters = resting;
        }
        if (set->rows.empty())
            m_note = texts.common().nothingMatches();
    }
    m_list->showRows(std::move(set), m_note);
    m_keys = m_list->keys();
}

QWidget *SidebarPanel::makePiece(const SidebarRow &row)
{
    if (const auto *app = std::get_if<AppRow>(&row)) {
        const QString id = app->app.id;
        const std::optional<QString> open = m_shell->openAppId.value();
        return new SidebarAppRow(*app, app->group.folderId.has_value(), open && *open == id,
                                 m_shell->appHasRunningTask(id), [this, id] {
                                     if (m_actions.closeDrawer)
                                         m_actions.closeDrawer();
                                     m_shell->openTrackedApp(id);
                                 });
    }
    if (const auto *folder = std::get_if<FolderRow>(&row))
        return new SidebarFolderRow(*folder, !folder->folder.folded && !m_shell->folderDragging.value());
    const texts::Translations &texts = texts::uiTextsOf(this);
    const EAppKind kind = std::get<GroupRow>(row).kind;
    const QString name = kind == EAppKind::mine ? texts.shell().myApps()
        : kind == EAppKind::competitor          ? texts.shell().competitors()
                                                : texts.shell().ideas();
    return new SidebarHeadingRow(name, &paletteMuted);
}

void SidebarPanel::refreshPiece(QWidget *piece, const SidebarRow &row)
{
    if (const auto *app = std::get_if<AppRow>(&row)) {
        auto *appRow = qobject_cast<SidebarAppRow *>(piece);
        if (!appRow)
            return;
        const std::optional<QString> open = m_shell->openAppId.value();
        appRow->setApp(app->app, app->group.folderId.has_value());
        appRow->setSelected(open && *open == app->app.id);
        appRow->setBusy(m_shell->appHasRunningTask(app->app.id));
    } else if (const auto *folder = std::get_if<FolderRow>(&row)) {
        if (auto *folderRow = qobject_cast<SidebarFolderRow *>(piece))
            folderRow->setFolder(*folder, !folder->folder.folded && !m_shell->folderDragging.value());
    }
}

SidebarList::SidebarList(ShellController *shell, QWidget *parent)
    : QWidget(parent)
    , m_shell(shell)
    , m_scrollWait(new ClockWait(this))
{
    connect(m_scrollWait, &ClockWait::elapsed, this, [this] {
        if (m_dragged && scrollStepTowardsPointer())
            m_scrollWait->start(std::chrono::milliseconds(scrollStepTime));
    });
    m_set = makeSidebarRowSet({});
}

SidebarList::~SidebarList()
{
    delete m_feedback.data();
}

void SidebarList::setRowPieces(RowPieces pieces)
{
    m_makers = std::move(pieces);
}

void SidebarList::setBeforeRead(std::function<void()> catchUp)
{
    m_catchUp = std::move(catchUp);
}

void SidebarList::catchUp() const
{
    if (m_catchUp)
        m_catchUp();
}

int SidebarList::heightOfRow(const SidebarRow &row)
{
    return std::holds_alternative<AppRow>(row) ? SidebarAppRow::rowHeight : SidebarHeadingRow::rowHeight;
}

std::shared_ptr<const SidebarRowSet> makeSidebarRowSet(std::vector<SidebarRow> rows)
{
    auto set = std::make_shared<SidebarRowSet>();
    set->tops.reserve(rows.size() + 1);
    set->keys.reserve(qsizetype(rows.size()));
    int top = 0;
    for (const SidebarRow &row : rows) {
        set->tops.push_back(top);
        top += SidebarList::heightOfRow(row);
        set->keys << treeNodeKey(row);
    }
    set->tops.push_back(top);
    set->rows = std::move(rows);
    return set;
}

void SidebarList::showRows(std::vector<SidebarRow> rows, const QString &note)
{
    showRows(makeSidebarRowSet(std::move(rows)), note);
}

void SidebarList::showRows(std::shared_ptr<const SidebarRowSet> rows, const QString &note)
{
    m_set = rows ? std::move(rows) : makeSidebarRowSet({});
    if (note.isEmpty()) {
        if (m_note)
            m_note->hide();
    } else {
        if (!m_note) {
            m_note = smallLabel(note, this, 13, QFont::Normal, paletteMuted(this));
            m_note->setContentsMargins(8, 6, 8, 0);
            m_note->setObjectName(QStringLiteral("note"));
        }
        m_note->setText(note);
        m_note->setGeometry(sideSpace, 0, std::max(0, width() - 2 * sideSpace), m_note->sizeHint().height());
        m_note->show();
    }
    if (!fitHeight())
        placeRows(); // else the resize placed them
    if (m_mark && indexOf(m_mark->key) < 0) {
        m_mark.reset();
        update();
    } else if (m_mark) {
        update(); // the marked row may have moved
    }
}

void SidebarList::setRows(const std::vector<SidebarRow> &rows, const QList<QWidget *> &pieces)
{
    // Every piece given up front replaces the one kept for its key.
    for (qsizetype i = 0; i < pieces.size() && i < qsizetype(rows.size()); ++i) {
        const QString key = treeNodeKey(rows[size_t(i)]);
        if (QWidget *old = m_pieces.value(key); old && old != pieces[i]) {
            old->hide();
            old->deleteLater();
        }
        pieces[i]->setParent(this);
        pieces[i]->setObjectName(key);
        m_pieces.insert(key, pieces[i]);
    }
    for (qsizetype i = qsizetype(rows.size()); i < pieces.size(); ++i)
        pieces[i]->deleteLater(); // a note: shown by the list itself
    showRows(rows);
}

bool SidebarList::fitHeight()
{
    const int rowsHeight = m_set->tops.back();
    const int total =
        m_note && !m_note->isHidden() ? std::max(rowsHeight, m_note->geometry().bottom() + 1) : rowsHeight;
    setMinimumHeight(total); // the scroll area keeps the list at least this tall
    const int viewport = parentWidget() ? parentWidget()->height() : 0;
    const int wanted = std::max(total, viewport);
    if (height() == wanted)
        return false;
    resize(width(), wanted);
    return isVisible(); // a hidden widget gets its resize event only when shown
}

QRect SidebarList::boxAt(qsizetype index) const
{
    const size_t i = size_t(index);
    const std::vector<int> &tops = m_set->tops;
    return {sideSpace, tops[i], std::max(0, width() - 2 * sideSpace), tops[i + 1] - tops[i]};
}

int SidebarList::indexOf(const QString &key) const
{
    return int(m_set->keys.indexOf(key));
}

QWidget *SidebarList::pieceAt(qsizetype index)
{
    const QString &key = m_set->keys[index];
    const SidebarRow &row = m_set->rows[size_t(index)];
    QWidget *piece = m_pieces.value(key);
    if (piece) {
        if (m_makers.refresh)
            m_makers.refresh(piece, row);
    } else {
        if (!m_makers.make)
            return nullptr;
        piece = m_makers.make(row);
        if (!piece)
            return nullptr;
        piece->setParent(this);
        piece->setObjectName(key);
        m_pieces.insert(key, piece);
    }
    const QRect box = boxAt(index);
    if (piece->geometry() != box)
        piece->setGeometry(box);
    if (m_dragged && key == draggedKey() && !piece->graphicsEffect()) {
        // The dragged row keeps its place at 40 %.
        auto *effect = new QGraphicsOpacityEffect(piece);
        effect->setOpacity(0.4);
        piece->setGraphicsEffect(effect);
    }
    return piece;
}

void SidebarList::placeRows()
{
    // The part of the list in view and two rows beyond it each way; scrolling places
    // the rows it brings in as the list moves.
    QRect seen = rect();
    if (QWidget *viewport = parentWidget(); viewport && scrollArea())
        seen = QRect(QPoint(0, -y()), QSize(width(), viewport->height()));
    const int reach = 2 * SidebarAppRow::rowHeight;
    const int from = seen.top() - reach;
    const int to = seen.bottom() + reach;
    const std::vector<int> &tops = m_set->tops;
    const auto rowCount = qsizetype(m_set->rows.size());
    qsizetype first = qsizetype(std::upper_bound(tops.begin(), tops.end() - 1, from) - tops.begin()) - 1;
    first = std::max<qsizetype>(first, 0);
    QList<QPointer<QWidget>> placed;
    QSet<QWidget *> inReach;
    for (qsizetype i = first; i < rowCount && tops[size_t(i)] <= to; ++i) {
        if (QWidget *piece = pieceAt(i)) {
            placed << piece;
            inReach.insert(piece);
        }
    }
    for (const QPointer<QWidget> &piece : std::as_const(m_placed))
        if (piece && !inReach.contains(piece))
            piece->hide();
    for (const QPointer<QWidget> &piece : std::as_const(placed))
        if (piece->isHidden())
            piece->show();
    m_placed = placed;
    dropFarPieces();
}

void SidebarList::dropFarPieces()
{
    // Rows that went away stay hidden for when they come back (a search erased); a long
    // session with many gone keeps only so many.
    constexpr qsizetype keptHidden = 400;
    if (m_pieces.size() - m_placed.size() <= keptHidden)
        return;
    const QSet<QString> shown(m_set->keys.begin(), m_set->keys.end());
    for (auto it = m_pieces.begin(); it != m_pieces.end();) {
        QWidget *piece = it.value();
        if (!piece || (piece->isHidden() && !shown.contains(it.key()))) {
            if (piece)
                piece->deleteLater();
            it = m_pieces.erase(it);
        } else {
            ++it;
        }
    }
}

QWidget *SidebarList::rowWidget(const QString &key) const
{
    catchUp();
    const int index = indexOf(key);
    if (index < 0)
        return nullptr;
    // A row far from view has no widget until asked for; asked, it gets one at its place.
    auto *self = const_cast<SidebarList *>(this);
    QWidget *piece = self->pieceAt(index);
    if (piece && piece->isHidden()) {
        piece->show();
        self->m_placed << piece;
    }
    return piece;
}

std::optional<SidebarRow> SidebarList::rowOf(const QString &key) const
{
    catchUp();
    const int index = indexOf(key);
    if (index < 0)
        return std::nullopt;
    return m_set->rows[size_t(index)];
}

QRect SidebarList::rowBox(const QString &key) const
{
    catchUp();
    const int index = indexOf(key);
    return index < 0 ? QRect() : boxAt(index);
}

QString SidebarList::noteText() const
{
    catchUp();
    return m_note && !m_note->isHidden() ? m_note->text() : QString();
}

QString SidebarList::draggedKey() const
{
    if (!m_dragged)
        return {};
    return std::holds_alternative<TrackedApp>(*m_dragged)
        ? QStringLiteral("app ") + std::get<TrackedApp>(*m_dragged).id
        : QStringLiteral("folder ") + std::get<FolderRecord>(*m_dragged).id;
}

QString SidebarList::keyAt(const QPoint &point) const
{
    catchUp();
    const std::vector<int> &tops = m_set->tops;
    if (m_set->rows.empty() || point.x() < sideSpace || point.x() >= width() - sideSpace || point.y() < 0)
        return {};
    const auto next = std::upper_bound(tops.begin(), tops.end(), point.y());
    const qsizetype index = qsizetype(next - tops.begin()) - 1;
    if (index < 0 || index >= qsizetype(m_set->rows.size()))
        return {};
    return m_set->keys[index];
}

void SidebarList::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    placeRows(); // scrolled
}

void SidebarList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_note)
        m_note->resize(std::max(0, width() - 2 * sideSpace), m_note->height());
    placeRows();
}

void SidebarList::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The viewport growing shows more rows without the list changing size.
    if (QWidget *viewport = parentWidget(); viewport && viewport != m_watchedViewport) {
        if (m_watchedViewport)
            m_watchedViewport->removeEventFilter(this);
        viewport->installEventFilter(this);
        m_watchedViewport = viewport;
    }
    fitHeight();
    placeRows();
}

bool SidebarList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchedViewport && event->type() == QEvent::Resize)
        placeRows();
    return QWidget::eventFilter(watched, event);
}

void SidebarList::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton && !m_dragged) {
        // A row's menu opens at the pointer.
        const std::optional<SidebarRow> row = rowOf(keyAt(event->position().toPoint()));
        const auto anchor = menuAnchorAt(this, event->globalPosition().toPoint());
        if (row && anchor)
            showSidebarRowMenu(this, m_shell, *row, *anchor);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    m_pressAt = event->position().toPoint();
    m_pressKey = keyAt(*m_pressAt);
}

void SidebarList::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    if (!m_dragged && m_pressAt && !m_pressKey.isEmpty() &&
        (point - *m_pressAt).manhattanLength() >= QApplication::startDragDistance() && !m_shell->isSidebarSearching())
        startDrag();
    if (!m_dragged)
        return;
    moveDragLabel(event->globalPosition().toPoint());
    if (QScrollArea *area = scrollArea()) {
        m_pointerInView = mapTo(area->viewport(), point);
        if (!m_scrollWait->isActive() && scrollStepTowardsPointer())
            m_scrollWait->start(std::chrono::milliseconds(scrollStepTime));
    }
    updateMark(point);
}

QScrollArea *SidebarList::scrollArea() const
{
    for (QWidget *at = parentWidget(); at; at = at->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(at))
            return area;
    return nullptr;
}

bool SidebarList::scrollStepTowardsPointer()
{
    QScrollArea *area = scrollArea();
    if (!area || !m_pointerInView)
        return false;
    const int half = scrollProbe / 2;
    const int height = area->viewport()->height();
    int overreach = 0;
    if (m_pointerInView->y() + half > height)
        overreach = m_pointerInView->y() + half - height;
    else if (m_pointerInView->y() - half < 0)
        overreach = m_pointerInView->y() - half;
    const int step = std::clamp(overreach, -scrollStep, scrollStep);
    QScrollBar *bar = area->verticalScrollBar();
    const int before = bar->value();
    bar->setValue(before + step);
    if (std::abs(bar->value() - before) < 1)
        return false;
    // The rows moved under the still pointer: the mark follows them.
    updateMark(mapFrom(area->viewport(), *m_pointerInView));
    return true;
}

void SidebarList::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QString pressed = m_pressKey;
    m_pressAt.reset();
    m_pressKey.clear();
    if (m_dragged) {
        endDrag(true);
        return;
    }
    if (!pressed.isEmpty() && keyAt(event->position().toPoint()) == pressed) {
        if (auto *row = qobject_cast<SidebarAppRow *>(rowWidget(pressed)))
            row->open();
        else if (const std::optional<SidebarRow> row = rowOf(pressed); row && std::holds_alternative<FolderRow>(*row))
            m_shell->toggleFolderFolded(std::get<FolderRow>(*row).folder);
    }
}

void SidebarList::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && m_dragged)
        endDrag(false);
}

void SidebarList::startDrag()
{
    const std::optional<SidebarRow> row = rowOf(m_pressKey);
    if (!row)
        return;
    QString name;
    AppIcon icon = AppIcon::folder;
    if (const auto *app = std::get_if<AppRow>(&*row)) {
        m_dragged = SidebarItem(app->app);
        name = app->app.name;
        icon = AppIcon::genericApp;
    } else if (const auto *folder = std::get_if<FolderRow>(&*row)) {
        m_dragged = SidebarItem(folder->folder);
        name = folder->folder.name;
    } else {
        return; // a group row is no drag source
    }
    // The pointer carries the item's icon and name, in the window's overlay.
    m_feedback = new OverlayLayer(this, OverlayLayer::Kind::passive);
    m_feedback->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *leading = new IconTile(icon, std::holds_alternative<TrackedApp>(*m_dragged) ? 20 : 18);
    m_label = new DragLabel(leading, name, m_feedback);
    m_feedback->resize(m_label->size()); // placed at the pointer by the move that started the drag
    m_label->show();
    m_feedback->show();
    if (const auto *app = std::get_if<TrackedApp>(&*m_dragged))
        m_shell->setDraggedApp(*app);
    else
        m_shell->setFolderDragging(true);
    dimDraggedRow();
}

void SidebarList::moveDragLabel(const QPoint &globalPointer)
{
    if (!m_feedback || !m_label)
        return;
    // The layer covers the label only, so taking it away at the drop repaints that box
    // and not the whole window. The label places itself as if its layer filled the window.
    QWidget *window = m_feedback->parentWidget();
    const QPoint areaOrigin = m_feedback->overlay()->area().topLeft();
    m_label->followPointer(window->mapFromGlobal(globalPointer) - areaOrigin);
    m_feedback->setGeometry(QRect(areaOrigin + m_label->pos(), m_label->size()));
    m_label->move(0, 0);
}

void SidebarList::dimDraggedRow()
{
    if (QWidget *row = m_dragged ? m_pieces.value(draggedKey()) : nullptr; row && !row->graphicsEffect()) {
        // The dragged row keeps its place at 40 %.
        auto *effect = new QGraphicsOpacityEffect(row);
        effect->setOpacity(0.4);
        row->setGraphicsEffect(effect);
    }
}

void SidebarList::updateMark(const QPoint &point)
{
    std::optional<Mark> mark;
    const QString key = keyAt(point);
    if (!key.isEmpty() && m_dragged) {
        const std::optional<SidebarRow> row = rowOf(key);
        const QRect box = rowBox(key);
        const bool lowerHalf = point.y() - box.y() > box.height() / 2.0;
        if (row && treeDropChanges(m_shell->appTree(), *m_dragged, *row, lowerHalf)) {
            const bool into = std::holds_alternative<TrackedApp>(*m_dragged) && !std::holds_alternative<AppRow>(*row);
            mark = Mark{key, lowerHalf,
                        into            ? TreeDropPosition::into
                            : lowerHalf ? TreeDropPosition::after
                                        : TreeDropPosition::before};
        }
    }
    const bool same = (!mark && !m_mark) ||
        (mark && m_mark && mark->key == m_mark->key && mark->position == m_mark->position &&
         mark->lowerHalf == m_mark->lowerHalf);
    if (!same) {
        m_mark = mark;
        update();
    }
}

void SidebarList::endDrag(bool drop)
{
    const std::optional<Mark> mark = m_mark;
    const std::optional<SidebarItem> dragged = m_dragged;
    // Taken before the drag ends: the empty groups shown for it go with it.
    const std::optional<SidebarRow> target = drop && mark ? rowOf(mark->key) : std::nullopt;
    m_dragged.reset();
    m_mark.reset();
    m_pointerInView.reset();
    m_scrollWait->stop();
    delete m_feedback.data();
    if (dragged && std::holds_alternative<TrackedApp>(*dragged))
        m_shell->setDraggedApp(std::nullopt);
    else
        m_shell->setFolderDragging(false);
    for (const QPointer<QWidget> &piece : std::as_const(m_pieces))
        if (piece && piece->graphicsEffect())
            piece->setGraphicsEffect(nullptr);
    update();
    if (target && dragged)
        m_shell->dropChangesOnRow(*dragged, *target, mark->lowerHalf);
}

void SidebarList::paintEvent(QPaintEvent *)
{
    if (!m_mark)
        return;
    const int index = indexOf(m_mark->key);
    if (index < 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect box = boxAt(index);
    if (m_mark->position == TreeDropPosition::into) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(paletteSelectedFill(this));
        painter.drawRoundedRect(QRectF(box), 8, 8);
        return;
    }
    const int y = m_mark->position == TreeDropPosition::before ? box.top() : box.bottom() - 1;
    painter.fillRect(QRect(box.left() + 6, y, box.width() - 12, 2), paletteText(this));
}

} // namespace quorvel
