/*
 * Turns changes of the page controller's values and of the settings record into at most one queued
 * rebuild, and lays out the two columns it fills. A change that touches the sections goes through
 * requestRebuild(), a new search text through requestSearchUpdate(); both end in rebuild(), where
 * m_structureDirty decides between making sections, list and body anew and merely changing what
 * the body shows. Old widgets are deleted late, so focus is moved off them and pointers to them
 * are dropped first. Revealing an entry takes the same path: the rebuild draws the highlighted
 * row, and the scroll to it runs in a later turn.
 */
#include "app/ui/settings_page/settings_frame.h"

#include "app/core/controllers/settings_controller.h"
#include "app/core/controllers/settings_page_controller.h"
#include "app/texts/translations.h"
#include "app/ui/controls/app_menu.h"
#include "app/ui/controls/square_icon_button.h"
#include "app/ui/core/animation.h"
#include "app/ui/core/app_icons.h"
#include "app/ui/core/paint_basics.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/settings_page/row_flash.h"
#include "app/ui/settings_page/settings_group_block.h"
#include "app/ui/settings_page/settings_nav_item.h"
#include "app/ui/settings_page/settings_search_field.h"
#include "app/ui/settings_page/settings_search_results.h"
#include "app/ui/core/wrapped_label.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace quorvel {

namespace {

constexpr int introWidth = 620;
constexpr int closeSide = 28;

// A one-pixel line in the border colour, across or down.
class BorderLine : public QWidget
{
public:
    // Only the thickness is fixed; the length comes from the layout, or from layoutColumns() for
    // the line between the columns.
    explicit BorderLine(bool vertical, QWidget *parent = nullptr) : QWidget(parent)
    {
        if (vertical)
            setFixedWidth(1);
        else
            setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        fillRectOnPaintingThread(painter, rect(), paletteBorder(this));
    }
};

} // namespace

// The space under topMargin and above sideMargin is what the box is centred in, not the whole
// window. A 1280 by 900 window leaves 816 of height, so the box is 1040 by 760 at left 120 and top
// 60 + 28 = 88. An 800 by 600 window gives 752 by 516 at 24, 60. A window smaller than the margins
// gives an empty size, never a negative one.
QRect SettingsFrame::boxIn(const QSize &window)
{
    const int width = std::max(0, std::min(maxWidth, window.width() - 2 * sideMargin));
    const int height = std::max(0, std::min(maxHeight, window.height() - topMargin - sideMargin));
    const int left = (window.width() - width) / 2;
    const int top = topMargin + std::max(0, (window.height() - topMargin - sideMargin - height) / 2);
    return QRect(left, top, width, height);
}

// 1038 / 4 = 259 is cut to 236, 880 gives 220, and 700 / 4 = 175 is raised to 200.
int SettingsFrame::sideColumnWidth(int bodyWidth)
{
    return std::clamp(bodyWidth / 4, sideColumnMin, sideColumnMax);
}

// The column starts to be centred above a width of 808, where (808 - 760) / 2 reaches the least
// margin of 24. At 801 the half is 20, so the margin stays 24 and the column gets 753.
int SettingsFrame::contentMargin(int contentWidth)
{
    return std::max(contentMarginMin, (contentWidth - contentColumn) / 2);
}

SettingsFrame::SettingsFrame(SettingsFrameParts parts, QWidget *parent)
    : QWidget(parent)
    , m_parts(std::move(parts))
    , m_revealScroll(std::make_unique<Animation>(revealDuration, CubicCurve{0, 0, 0.58, 1}))
{
    setObjectName(QStringLiteral("settingsFrame"));
    const texts::Translations &texts = m_parts.texts();
    // Set before the first rebuild(), which compares the texts by address and would otherwise take
    // the first build for a language switch; showContent() also reads the texts through this
    // pointer.
    m_textsBuilt = &texts;

    m_side = new QWidget(this);
    m_side->setObjectName(QStringLiteral("settingsSideColumn"));
    auto *side = new QVBoxLayout(m_side);
    side->setContentsMargins(12, 14, 12, 14);
    side->setSpacing(10);
    // The field only writes to the controller's searchText; the page follows that value and not
    // the field, so a text set from elsewhere takes the same path as a typed one.
    m_search = new SettingsSearchField(
        texts, [this](const QString &text) { m_parts.controller->searchText.set(text); },
        [this] { m_parts.controller->searchText.set(QString()); }, m_side);
    m_search->setObjectName(QStringLiteral("settingsSearch"));
    side->addWidget(m_search);
    m_itemsColumn = new QVBoxLayout;
    m_itemsColumn->setSpacing(2);
    side->addLayout(m_itemsColumn);
    side->addStretch(1);

    m_line = new BorderLine(true, this);

    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("settingsContent"));
    auto *content = new QVBoxLayout(m_content);
    content->setSpacing(0);
    auto *header = new QWidget(m_content);
    header->setFixedHeight(headerHeight + 14);
    m_headerRow = new QHBoxLayout(header);
    m_headerRow->setContentsMargins(0, 14, 0, 0);
    m_headerRow->setSpacing(12);
    m_title = new WrappedLabel(17, 600, PaletteRole::text);
    m_title->setObjectName(QStringLiteral("settingsTitle"));
    m_headerRow->addWidget(m_title, 1);
    m_close = new SquareIconButton(
        AppIcon::close, texts.settings().close(),
        [this] {
            if (m_parts.close)
                m_parts.close();
        },
        closeSide, std::nullopt, header);
    m_close->setObjectName(QStringLiteral("closeSettingsButton"));
    // The layout's own spacing of 12 still applies here, so a spacer of 8 - 12 = -4 brings the gap
    // before the close button to 8.
    m_headerRow->addSpacing(8 - m_headerRow->spacing());
    m_headerRow->addWidget(m_close, 0, Qt::AlignVCenter);
    content->addWidget(header);
    content->addWidget(new BorderLine(false, m_content));
    m_scroll = new QScrollArea(m_content);
    m_scroll->setObjectName(QStringLiteral("settingsScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_bodyHolder = new QWidget;
    m_bodyHolder->setObjectName(QStringLiteral("settingsBody"));
    m_bodyColumn = new QVBoxLayout(m_bodyHolder);
    m_bodyColumn->setContentsMargins(0, 0, 0, 0);
    m_bodyColumn->setSpacing(0);
    m_scroll->setWidget(m_bodyHolder);
    // The scroll area fills the widget it is given; the body lies on the frame's own ground.
    m_bodyHolder->setAutoFillBackground(false);
    content->addWidget(m_scroll, 1);

    auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    // The shortcut works only while the focus is on the frame or a widget inside it, one more
    // reason why a rebuild must not let the focus leave the page.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    shortcut->setAutoRepeat(true);
    connect(shortcut, &QShortcut::activated, this, &SettingsFrame::focusSearch);

    // The animation carries just a progress from 0 to 1; the offsets are read at each step. From
    // 200 to 500, a progress of 0.5 sets 350.
    connect(m_revealScroll.get(), &Animation::valueChanged, this, [this](double progress) {
        m_scroll->verticalScrollBar()->setValue(qRound(m_revealFrom + (m_revealTo - m_revealFrom) * progress));
    });

    SettingsPageController &controller = *m_parts.controller;
    QList<SharedValueBase *> watched = controller.values();
    // searchText has a connection of its own below. Left in the merge, each keystroke would mark
    // the structure dirty and rebuild the list and the body.
    watched.removeAll(&controller.searchText);
    // What only the agents section shows arrives a moment after each opening (the console
    // tool is looked at off the window's thread): over another section it builds nothing
    // anew at once, it only marks the sections for the next rebuild.
    const QList<SharedValueBase *> agentsOnly{&controller.agentsFound, &controller.agentsBusy,
                                              &controller.cliToolState};
    for (SharedValueBase *value : agentsOnly) {
        watched.removeAll(value);
        connect(value, &SharedValueBase::changed, this, &SettingsFrame::agentsStateChanged);
    }
    if (m_parts.settings)
        watched.append(&m_parts.settings->settings());
    m_watch = std::make_unique<SharedValueMerge>(watched);
    connect(m_watch.get(), &SharedValueBase::changed, this, &SettingsFrame::requestRebuild);
    connect(&m_parts.controller->searchText, &SharedValueBase::changed, this, &SettingsFrame::requestSearchUpdate);
    // The first build runs at once, so the accessors have sections and items to return as soon as
    // the constructor ends. It comes last because it uses the widgets made above.
    rebuild();
}

SettingsFrame::~SettingsFrame()
{
    // Disposed of while the frame's other members still exist; they are destroyed only after this
    // body ends.
    if (m_watch)
        m_watch->dispose();
}

// The results page outlives a search, hidden, so the pointer alone does not tell whether results
// are showing; m_searching does.
SettingsSearchResults *SettingsFrame::searchResults() const
{
    return m_searching ? m_results.data() : nullptr;
}

RowFlash *SettingsFrame::highlight() const
{
    if (m_searching)
        return nullptr;
    return m_flash;
}

// The body's rows stay in the map while a search hides them, hence the check. For the revealed
// entry this is the RowFlash around the row, not the row itself. A row already deleted reads as
// null through its QPointer.
QWidget *SettingsFrame::entryRow(const QString &id) const
{
    if (m_searching)
        return nullptr;
    const auto found = m_entryRows.find(id);
    return found == m_entryRows.end() ? nullptr : found->second.data();
}

void SettingsFrame::focusSearch()
{
    m_search->setFocus(Qt::ShortcutFocusReason);
    m_search->selectAll();
}

// Field and value are emptied together: rebuild() copies the value into the field when the two
// differ, so a value left behind would bring the old text back.
void SettingsFrame::clearSearch()
{
    m_search->clear();
    m_parts.controller->searchText.set(QString());
}

// The full rebuild is needed even when the section already shows, because a row gets its highlight
// only while sectionBody() makes it. The id and the pending flag are set before the request, as
// the rebuild reads both. The count also rises when the same entry is revealed twice, which the id
// alone would not show.
void SettingsFrame::revealEntry(ESettingsSection section, const QString &id, bool focusEmptyField)
{
    m_search->clearFocus();
    m_focusRevealed = focusEmptyField;
    selectSettingsSection(*m_parts.controller, section);
    m_highlighted = id;
    ++m_highlightCount;
    m_revealPending = true;
    requestRebuild();
}

void SettingsFrame::requestRebuild()
{
    // Marked even when a rebuild is already queued, so a waiting search update becomes a full
    // rebuild.
    m_structureDirty = true;
    requestSearchUpdate();
}

void SettingsFrame::agentsStateChanged()
{
    // Search results are drawn from all sections, the agents section included, so a typed text
    // needs the rebuild whichever section is current. Text of nothing but spaces counts as no
    // search, as in rebuild().
    if (m_current == ESettingsSection::agents || !m_parts.controller->searchText.value().trimmed().isEmpty())
        requestRebuild();
    else
        m_structureDirty = true;
}

void SettingsFrame::requestSearchUpdate()
{
    // Several changes in one turn share a single rebuild, which reads the values as they stand
    // when it runs.
    if (m_rebuildQueued)
        return;
    m_rebuildQueued = true;
    // A control's own pick may have started the change: the rebuild runs after it returns.
    QMetaObject::invokeMethod(this, &SettingsFrame::rebuildNow, Qt::QueuedConnection);
}

void SettingsFrame::rebuildNow()
{
    // The flag stays set while a menu holds the rebuild back, so further requests only add their
    // marks and the menu's closing calls this again. A queued call that comes after a direct one
    // finds the flag cleared and does nothing.
    if (!m_rebuildQueued || waitsForAnOpenMenu())
        return;
    rebuild();
}

bool SettingsFrame::waitsForAnOpenMenu()
{
    // Only a menu opened from a widget inside the frame counts; one opened elsewhere loses nothing
    // when the rows are replaced.
    MenuLayer *menu = MenuLayer::openIn(this);
    if (menu && menu->opener() && isAncestorOf(menu->opener())) {
        // Queued: the menu's pick reaches its opener first, in the turn after the close.
        connect(menu, &OverlayLayer::closing, this, &SettingsFrame::rebuildNow,
                Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
        return true;
    }
    return false;
}

void SettingsFrame::rebuild()
{
    // Cleared before the work, like m_structureDirty below, so that a change made during the build
    // queues another rebuild instead of being lost.
    m_rebuildQueued = false;
    const texts::Translations &texts = m_parts.texts();
    if (&texts != m_textsBuilt) {
        m_textsBuilt = &texts;
        m_structureDirty = true;
        m_search->setPlaceholderText(texts.settings().search().hint());
        m_close->setToolTip(texts.settings().close());
    }
    const bool structure = m_structureDirty || m_sections.empty();
    m_structureDirty = false;
    if (structure) {
        SettingsPageContext context;
        context.screen = this;
        context.texts = &texts;
        context.controller = m_parts.controller;
        context.services = m_parts.services;
        // Without a settings controller the sections are built from the default settings.
        context.settings = m_parts.settings ? m_parts.settings->settings().value() : defaultSettings();
        m_sections = m_parts.registry->buildSections(context);
        m_resultsFor = nullptr; // the results read the sections built before
    }

    const QString typed = m_parts.controller->searchText.value();
    // Setting a line's text moves its caret to the end, so it is set only when the two differ,
    // which they do not while the user types. The comparison uses the untrimmed text: for " font "
    // the field keeps its spaces and the query is "font".
    if (m_search->text() != typed)
        m_search->setText(typed);
    const QString query = typed.trimmed();
    // The first section stands in when the controller's choice is not among those built. The
    // registry has to give at least one section, since front() needs one.
    m_current = m_sections.front().id;
    for (const SettingsSection &section : m_sections)
        if (section.id == m_parts.controller->section.value())
            m_current = section.id;
    if (structure) {
        // The order matters: focus is taken before the old widgets go, and given back after
        // showContent() has made the new rows that giveFocusBack() looks through.
        const std::optional<FocusedField> focused = keepFocusOnPage();
        rebuildList(query);
        dropSectionBody();
        showContent(query);
        if (focused)
            giveFocusBack(*focused);
    } else {
        keepFocusOffBody();
        markSelectedItem(query);
        showContent(query);
    }
    if (m_revealPending) {
        m_revealPending = false;
        // After the frame that shows the row is laid out.
        QMetaObject::invokeMethod(this, &SettingsFrame::scrollToRevealed, Qt::QueuedConnection);
    }
}

std::optional<SettingsFrame::FocusedField> SettingsFrame::keepFocusOnPage()
{
    // The rebuild deletes the list lines, the header's extra and the body's rows. A focus on
    // one of them would go with it (or on to some line of the chain), and the window would
    // be left without one: Escape would no longer reach the page. The frame takes it, and
    // a named field of a row is remembered so that its new self gets it back.
    QWidget *focused = window()->focusWidget();
    // The search field and the close button survive a rebuild, so a focus on them is left where it
    // is.
    if (!focused || !isAncestorOf(focused) || focused == m_search || m_search->isAncestorOf(focused) ||
        focused == m_close)
        return std::nullopt;
    std::optional<FocusedField> field;
    QWidget *body = m_scroll->widget();
    if (body && body->isAncestorOf(focused) && !focused->objectName().isEmpty())
        for (QWidget *row = focused; row && row != body; row = row->parentWidget()) {
            // sectionBody() puts this property on the outermost widget of each row, so climbing
            // from the field reaches the entry's id.
            const QVariant entry = row->property("settingsEntry");
            if (!entry.isValid())
                continue;
            field = FocusedField{entry.toString(), focused->objectName(), focused->metaObject()->className()};
            if (auto *line = qobject_cast<QLineEdit *>(focused)) {
                // Read before the focus moves below: a line edit drops its selection when it loses
                // the focus for such a reason.
                field->cursor = line->cursorPosition();
                field->selectionStart = line->selectionStart();
                field->selectionLength = line->selectionLength();
            }
            break;
        }
    setFocus(Qt::OtherFocusReason);
    return field;
}

void SettingsFrame::giveFocusBack(const FocusedField &field)
{
    QWidget *row = entryRow(field.entry);
    // Unless something else took the focus while the page was built.
    if (!row || window()->focusWidget() != this)
        return;
    QWidget *found = nullptr;
    QList<QWidget *> candidates = row->findChildren<QWidget *>(field.name);
    // findChildren() returns descendants only, so the row is added in case it is itself the
    // focused field.
    candidates.prepend(row);
    for (QWidget *candidate : std::as_const(candidates))
        if (field.name == candidate->objectName() && field.type == candidate->metaObject()->className() &&
            candidate->isEnabled() && candidate->focusPolicy() != Qt::NoFocus) {
            found = candidate;
            break;
        }
    if (!found)
        return;
    found->setFocus(Qt::OtherFocusReason);
    // The selection is put back after the focus. With characters 2 to 4 selected, start 2 and
    // length 3 are restored; without a selection the length is 0 and the caret position is used.
    if (auto *line = qobject_cast<QLineEdit *>(found)) {
        if (field.selectionLength > 0)
            line->setSelection(field.selectionStart, field.selectionLength);
        else if (field.cursor >= 0)
            line->setCursorPosition(field.cursor);
    }
}

// Hiding a focused widget makes Qt pass the focus along the chain, so it is moved to the frame
// before showContent() may hide the body or the extra. The extra is compared by itself too, as
// isAncestorOf() does not count the widget itself.
void SettingsFrame::keepFocusOffBody()
{
    QWidget *focused = window()->focusWidget();
    if (!focused)
        return;
    if (m_bodyHolder->isAncestorOf(focused) || (m_extra && (m_extra == focused || m_extra->isAncestorOf(focused))))
        setFocus(Qt::OtherFocusReason);
}

// Items and sections match by index, since rebuildList() adds one item per section in the same
// order. While a search is typed no item is selected.
void SettingsFrame::markSelectedItem(const QString &query)
{
    for (int i = 0; i < m_items.size() && i < int(m_sections.size()); ++i)
        m_items[i]->setSelected(query.isEmpty() && m_sections[std::size_t(i)].id == m_current);
}

void SettingsFrame::rebuildList(const QString &query)
{
    for (SettingsNavItem *item : std::as_const(m_items)) {
        m_itemsColumn->removeWidget(item);
        // deleteLater() keeps the old item alive until control is back in the event loop, so it is
        // taken out of the layout and hidden now, or it would show beside its successor.
        item->hide();
        item->deleteLater();
    }
    m_items.clear();
    for (const SettingsSection &section : m_sections) {
        // The click handler keeps a copy of the id, not the section, because the next structural
        // rebuild replaces m_sections.
        const ESettingsSection id = section.id;
        auto *item = new SettingsNavItem(settingsSectionIcon(section.icon), section.title,
                                         query.isEmpty() && id == m_current, [this, id] {
                                             m_search->clearFocus();
                                             selectSettingsSection(*m_parts.controller, id);
                                         });
        item->setObjectName(QStringLiteral("section/") + enumName(id));
        m_itemsColumn->addWidget(item);
        m_items.append(item);
    }
}

// The pointers are set to null by hand: a QPointer clears itself only at the actual deletion, and
// showContent() takes a null as the sign to build the extra and the body anew.
void SettingsFrame::dropSectionBody()
{
    if (m_extra) {
        m_headerRow->removeWidget(m_extra);
        m_extra->hide();
        m_extra->deleteLater();
        m_extra = nullptr;
    }
    if (m_sectionBody) {
        m_bodyColumn->removeWidget(m_sectionBody);
        m_sectionBody->hide();
        m_sectionBody->deleteLater();
        m_sectionBody = nullptr;
    }
    m_entryRows.clear();
    m_flash = nullptr;
}

void SettingsFrame::showContent(const QString &query)
{
    // Always found, as rebuild() picks m_current from these same sections.
    const SettingsSection *current = nullptr;
    for (const SettingsSection &section : m_sections)
        if (section.id == m_current)
            current = &section;
    const texts::Translations &texts = *m_textsBuilt;
    // The label takes rich text, so a title with "&" or "<" has to be escaped to show as written.
    m_title->setRichText((query.isEmpty() ? current->title : texts.settings().search().title()).toHtmlEscaped());

    const QString key = query.isEmpty() ? enumName(m_current) : QStringLiteral("search");
    // The offset is kept only when the same section, or the search, is shown again. Moving to
    // another section, into a search or out of one starts at the top.
    const int keptScroll = key == m_scrollKey ? m_scroll->verticalScrollBar()->value() : 0;
    m_scrollKey = key;
    // The results page stays, hidden while no search text is typed, until the sections are
    // built anew: a new search text only shows other rows of it.
    if (m_resultsPage && m_resultsFor != &m_sections) {
        m_bodyColumn->removeWidget(m_resultsPage);
        m_resultsPage->hide();
        m_resultsPage->deleteLater();
        m_resultsPage = nullptr;
        m_results = nullptr;
    }
    // Set before the pages are changed over, since entryRow(), highlight() and searchResults()
    // answer by it.
    m_searching = !query.isEmpty();
    if (m_resultsPage && !m_searching)
        m_resultsPage->hide();
    if (m_searching) {
        if (m_extra)
            m_extra->hide();
        if (m_sectionBody)
            m_sectionBody->hide();
        if (!m_resultsPage) {
            m_resultsPage = resultsPage(query);
            m_bodyColumn->addWidget(m_resultsPage);
        } else {
            m_results->setSearchText(query);
        }
        m_nothingGap->setVisible(m_results->nothingFound() != nullptr);
        showInBody(m_resultsPage);
    } else {
        // Made on first need and without a parent; inserting it into the header row gives it one.
        // Index 1 puts it right after the title.
        if (!m_extra && current->extra)
            if (QWidget *extra = current->extra(nullptr)) {
                m_extra = extra;
                m_headerRow->insertWidget(1, extra, 0, Qt::AlignVCenter);
            }
        if (m_extra)
            m_extra->show();
        if (!m_sectionBody) {
            m_entryRows.clear();
            m_flash = nullptr;
            m_sectionBody = sectionBody(*current);
            m_sectionBody->setAutoFillBackground(false);
            m_bodyColumn->addWidget(m_sectionBody);
        }
        showInBody(m_sectionBody);
    }
    // The holder takes its new height before the kept offset is put back: the scroll area
    // fits it to its width now, as it would in the next turn. A holder not shown yet is
    // fitted when it shows, at the width it then has.
    if (m_scroll->isVisible()) {
        QEvent fit(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(m_scroll, &fit);
        m_bodyColumn->activate();
    }
    // A scroll bar cuts a value to its range, so this has to follow the fit above: an offset of
    // 500 put into a range still ending at 120 would become 120.
    m_scroll->verticalScrollBar()->setValue(keptScroll);
}

// Nothing is done for a page already showing, nor for a new one in a holder not shown yet, which
// Qt shows along with its parent. A page hidden by an explicit hide() would stay hidden then, so
// it is shown here.
void SettingsFrame::showInBody(QWidget *page)
{
    // Showing a page lays it out at the size it has: a new one (of Qt's least size) would
    // measure every text at a width it never takes. It shows with a holder not shown yet,
    // and goes into a shown one at the holder's width.
    if (!page->isHidden() || (!m_bodyHolder->isVisible() && !page->testAttribute(Qt::WA_WState_ExplicitShowHide)))
        return;
    page->resize(m_bodyHolder->width(), page->height());
    page->show();
}

QWidget *SettingsFrame::resultsPage(const QString &query)
{
    auto *page = new QWidget;
    page->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 20, 0, 20);
    m_results =
        new SettingsSearchResults(*m_textsBuilt, m_sections, query,
                                  [this](ESettingsSection section, const QString &id) { revealEntry(section, id); });
    // The address of m_sections never changes, so it cannot tell old sections from new by itself;
    // rebuild() sets this pointer to null, and that makes the page count as outdated.
    m_resultsFor = &m_sections;
    // "Nothing found" stands 40 below the top.
    m_nothingGap = new QWidget(page);
    // The page's top margin already gives 20 of the 40. The gap is hidden when there are results,
    // so these start at 20.
    m_nothingGap->setFixedHeight(40 - 20);
    column->addWidget(m_nothingGap);
    column->addWidget(m_results);
    return page;
}

// The page is filled from copies of the section's groups, so each row maker can be wrapped without
// altering what the section hands out next time.
QWidget *SettingsFrame::sectionBody(const SettingsSection &section)
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 20, 0, 20);
    column->setSpacing(0);
    if (!section.intro.isEmpty()) {
        auto *intro = new WrappedLabel(13, 400, PaletteRole::textSecondary, 1.5);
        intro->setObjectName(QStringLiteral("settingsIntro"));
        intro->setRichText(section.intro.toHtmlEscaped());
        intro->setMaximumWidth(introWidth);
        column->addWidget(intro);
        column->addSpacing(groupGap);
    }
    if (section.groups)
        for (SettingsGroup group : section.groups()) {
            // Each row is kept by its id, and the revealed one is drawn under its highlight.
            for (SettingsEntry &entry : group.entries) {
                // Copied before entry.row is overwritten: the new maker has to call the old one,
                // and both the entry and its group are gone after this loop.
                const ScreenPiece make = entry.row;
                const QString id = entry.key;
                entry.row = [this, make, id](QWidget *parent) -> QWidget * {
                    // An entry without a maker, or whose maker returns null, gets an empty widget,
                    // so each id still has a row to look up.
                    QWidget *row = make ? make(parent) : nullptr;
                    if (!row)
                        row = new QWidget(parent);
                    // Before any entry was revealed the optional is empty and equals no id. The id
                    // is kept after a reveal, so later builds of the row wrap it again.
                    if (m_highlighted == id) {
                        auto *flash = new RowFlash(row, parent);
                        m_flash = flash;
                        row = flash;
                    }
                    // Set after the wrapping, so that the property and the map both refer to the
                    // outermost widget.
                    row->setProperty("settingsEntry", id);
                    m_entryRows[id] = row;
                    return row;
                };
            }
            // Made after the loop above, so that the block receives the wrapped makers.
            auto *block = new SettingsGroupBlock(group);
            column->addWidget(block);
            column->addSpacing(groupGap);
        }
    column->addStretch(1);
    return page;
}

void SettingsFrame::scrollToRevealed()
{
    // Runs a turn after the rebuild, so the row may be absent by now: another section or a search
    // may show, or the section may have no such entry.
    if (!m_highlighted)
        return;
    QWidget *row = entryRow(*m_highlighted);
    if (!row || !m_scroll->widget())
        return;
    // Gives the body its full size first; the row's position and the bar's range depend on it.
    m_scroll->widget()->adjustSize();
    const int rowTop = row->mapTo(m_scroll->widget(), QPoint(0, 0)).y();
    const int visible = m_scroll->viewport()->height();
    QScrollBar *bar = m_scroll->verticalScrollBar();
    m_revealFrom = bar->value();
    // Puts the row's top at 0.3 of the visible height where the range allows. With 600 visible, a
    // row at 900 asks for 900 - 180 = 720, cut to 650 if the bar ends there; a row at 100 asks for
    // -80 and gets 0.
    m_revealTo = std::clamp(rowTop - qRound(visible * revealAt), bar->minimum(), bar->maximum());
    // Back to 0 first, so that a second reveal runs the whole way again. Both offsets are already
    // set, and progress 0 stands for the one the bar has now.
    m_revealScroll->jumpTo(0);
    m_revealScroll->animateTo(1);
    // The request is used up here, so it serves one reveal. Visibility is asked relative to the
    // row, so a field hidden within it is passed over.
    if (std::exchange(m_focusRevealed, false))
        for (QLineEdit *field : row->findChildren<QLineEdit *>())
            if (field->text().isEmpty() && field->isVisibleTo(row) && field->isEnabled()) {
                field->setFocus(Qt::OtherFocusReason);
                break;
            }
}

void SettingsFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutColumns();
}

// The columns are placed by hand, without a layout on the frame. At 1040 wide the inside is 1038
// from x = 1: the side column takes 236, the line stands at 237, and the content starts at 238
// with 801, leaving the last pixel to the outline.
void SettingsFrame::layoutColumns()
{
    // Inside the frame's one-pixel outline.
    const QRect inside = rect().adjusted(1, 1, -1, -1);
    const int sideWidth = sideColumnWidth(inside.width());
    m_side->setGeometry(inside.left(), inside.top(), sideWidth, inside.height());
    m_line->setGeometry(inside.left() + sideWidth, inside.top(), 1, inside.height());
    // Held at 0 for a frame narrower than the side column, which never goes under its least width.
    const int contentWidth = std::max(0, inside.width() - sideWidth - 1);
    m_content->setGeometry(inside.left() + sideWidth + 1, inside.top(), contentWidth, inside.height());
    const int margin = contentMargin(contentWidth);
    m_content->layout()->setContentsMargins(margin, 0, margin, 0);
}

void SettingsFrame::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // A part damaged alone (the content under a keystroke) redraws only the outline's bands there.
    if (event->rect() != rect())
        painter.setClipRect(event->rect());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(paletteBorder(this), 1));
    // Inside its outline the frame lies on the page's own ground, of the same colour.
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset centres the one-pixel pen on the outermost pixels; on whole
    // coordinates, antialiasing would spread the line over two and cut off its outer half.
    drawRoundedRectOnPaintingThread(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14);
}

} // namespace quorvel
