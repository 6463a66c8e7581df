/*
 * Builds the bar over an open app and keeps it in step with the workspace controller. The
 * constructor makes the lasting parts once; after that a change of the open app or the charts
 * state runs rebuild, while a change of tab or market runs only updateSelection. Clicks go the
 * other way: tabs and chips call the controller, whose changed values then come back through those
 * same signals. Widths are settled in updateTitle, because the app's name gets only what the tab
 * strip leaves.
 */
#include "app/ui/workspace/workspace_header.h"

#include "app/keywords/workspace/workspace_controller.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/controls/square_icon_button.h"
#include "app/ui/core/store_labels.h"
#include "app/ui/workspace/drafts_language_chips.h"
#include "app/ui/workspace/workspace_scan_control.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {

namespace {
constexpr int chatButtonRoom = 40;
// The drawer button's box ends 44 from the strip's start; the title's box starts 10 after.
constexpr int drawerButtonEnd = 44;
constexpr int drawerButtonGap = 10;
} // namespace

// A tab left out of this list is disabled by the header. WorkspacePage::hasPageOf asks here too,
// so for a tab other than overview and keywords a page maker alone is not enough to get a page.
bool workspaceTabBuilt(EWorkspaceTab tab)
{
    return tab == EWorkspaceTab::keywords || tab == EWorkspaceTab::overview || tab == EWorkspaceTab::listing ||
        tab == EWorkspaceTab::drafts || tab == EWorkspaceTab::charts || tab == EWorkspaceTab::rivals ||
        tab == EWorkspaceTab::directions;
}

// The keywords tab has no text of this kind and gives an empty string. The switch names each tab
// and has no default, so a compiler that warns about unhandled enum values points here when a tab
// is added.
QString missingTabText(EWorkspaceTab tab)
{
    const auto &missing = texts::currentTranslations().workspace().missing();
    switch (tab) {
    case EWorkspaceTab::overview:
        return missing.overview();
    case EWorkspaceTab::charts:
        return missing.charts();
    case EWorkspaceTab::rivals:
        return missing.rivals();
    case EWorkspaceTab::listing:
        return missing.listing();
    case EWorkspaceTab::drafts:
        return missing.drafts();
    case EWorkspaceTab::directions:
        return missing.directions();
    case EWorkspaceTab::keywords:
        break;
    }
    return {};
}

// Only the drafts label depends on idea, which is why rebuild compares that flag as well as the
// list of tabs before it keeps a strip.
QString workspaceTabLabel(EWorkspaceTab tab, bool idea)
{
    const auto &tabs = texts::currentTranslations().workspace().tabs();
    switch (tab) {
    case EWorkspaceTab::overview:
        return tabs.overview();
    case EWorkspaceTab::keywords:
        return tabs.keywords();
    case EWorkspaceTab::charts:
        return tabs.charts();
    case EWorkspaceTab::rivals:
        return tabs.rivals();
    case EWorkspaceTab::listing:
        return tabs.listing();
    case EWorkspaceTab::drafts:
        return idea ? tabs.firstListing() : tabs.drafts();
    case EWorkspaceTab::directions:
        return tabs.directions();
    }
    return {};
}

// The search icon is also the fallback for a value outside the switch, so the caller gets an icon
// in any case.
AppIcon workspaceTabIcon(EWorkspaceTab tab)
{
    switch (tab) {
    case EWorkspaceTab::overview:
        return AppIcon::showChart;
    case EWorkspaceTab::keywords:
        return AppIcon::search;
    case EWorkspaceTab::charts:
        return AppIcon::leaderboard;
    case EWorkspaceTab::rivals:
        return AppIcon::users;
    case EWorkspaceTab::listing:
        return AppIcon::article;
    case EWorkspaceTab::drafts:
        return AppIcon::sparkle;
    case EWorkspaceTab::directions:
        return AppIcon::route;
    }
    return AppIcon::search;
}

QString workspaceSubtitle(const TrackedApp &app)
{
    const auto &texts = texts::currentTranslations();
    // An idea returns here, so its genre is not shown even if it has one.
    if (app.kind == EAppKind::idea)
        return texts.keywords().addShownIdea({storeDisplayName(app.store)});
    // A missing genre and an empty one count the same, so the line is either "Store" or "Store ·
    // Genre" and does not end in a bare dot.
    QString line = storeDisplayName(app.store);
    if (app.genre && !app.genre->isEmpty())
        line += QStringLiteral(" · ") + storeCategoryLabel(app.store, *app.genre, texts);
    return line;
}

// rebuild comes last because it reaches the title button, the tab row and both chip rows through
// their members, which are null until they are made here.
WorkspaceHeader::WorkspaceHeader(WorkspaceController &controller, WorkspaceTitleServices titleServices,
                                 WorkspaceScanServices scanServices, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_titleServices(titleServices)
{
    setObjectName(QStringLiteral("workspaceHeader"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 0, 16, 6);
    column->setSpacing(4);
    auto *bar = new QWidget(this);
    bar->setFixedHeight(barHeight);
    auto *row = new QHBoxLayout(bar);
    // The frame keeps the chat button at the strip's right end.
    row->setContentsMargins(0, 0, chatButtonRoom, 0);
    row->setSpacing(0);
    m_barRow = row;
    // Starts with no width; setNarrowWindow widens it. The layout owns the spacer, and the member
    // is kept only to resize it.
    m_drawerRoom = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    row->addSpacerItem(m_drawerRoom);
    m_titleButton = new WorkspaceTitleButton(controller, std::move(titleServices), bar);
    row->addWidget(m_titleButton);
    row->addSpacing(18);
    // The tab strip takes the free width, or free space stands there without tabs.
    m_tabRow = new QHBoxLayout;
    m_tabRow->setSpacing(0);
    row->addLayout(m_tabRow, 1);
    row->addSpacing(10);
    // The notices are read from the member, since the titleServices parameter was moved into the
    // title button above.
    m_scan = new WorkspaceScanControl(controller, std::move(scanServices), m_titleServices.notices, bar);
    row->addWidget(m_scan);
    column->addWidget(bar);

    // An empty code stands for the all-markets chip, so it must not reach selectMarket.
    m_markets = new MarketChipsBar(
        [this](const std::optional<QString> &code) {
            if (code)
                m_controller.selectMarket(*code);
            else
                m_controller.showAllMarkets();
        },
        this);
    m_markets->setObjectName(QStringLiteral("marketRow"));
    column->addWidget(m_markets);
    // A language chip also hands over a market code: languages have no selection of their own in
    // the controller, and both rows set the same market.
    m_languages = new DraftsLanguageChips([this](const QString &code) { m_controller.selectMarket(code); }, this);
    m_languages->setObjectName(QStringLiteral("languageRow"));
    m_languages->hide();
    column->addWidget(m_languages);
    connect(&controller.keywords(), &KeywordWorkspace::countsChanged, this, &WorkspaceHeader::updateMarketCounts);

    // These two values can change which tabs are offered, what they are called or which markets
    // exist, so they take the full path. The three below only move the selection and leave the
    // strip and the chips standing.
    for (SharedValueBase *value : QList<SharedValueBase *>{&controller.openApp, &controller.chartsState})
        connect(value, &SharedValueBase::changed, this, &WorkspaceHeader::rebuild);
    for (SharedValueBase *value :
         QList<SharedValueBase *>{&controller.tab, &controller.marketCode, &controller.allMarkets})
        connect(value, &SharedValueBase::changed, this, &WorkspaceHeader::updateSelection);
    rebuild();
}

void WorkspaceHeader::rebuild()
{
    const QList<EWorkspaceTab> offered = m_controller.offeredTabs();
    const std::optional<TrackedApp> &app = m_controller.openApp.value();
    const bool idea = app && app->kind == EAppKind::idea;
    // The same tabs under the same names keep their strip (the charts read, then found
    // kept, at every opening): made again, it would shape and lay out its labels anew.
    if (m_tabStrip && offered == m_shownTabs && idea == m_shownForIdea) {
        // A kept strip still gets its enabled state and tooltips set again, as the other branch
        // does for a new one.
        for (auto it = m_tabs.cbegin(); it != m_tabs.cend(); ++it)
            updateTabOffer(EWorkspaceTab(it.key()), it.value());
    } else {
        rebuildTabStrip(offered, idea);
    }
    // The order matters: updateTitle measures the strip settled above, and updateSelection decides
    // which chip row is visible from the markets that rebuildMarkets has just set.
    rebuildMarkets();
    updateTitle();
    updateSelection();
}

void WorkspaceHeader::rebuildTabStrip(const QList<EWorkspaceTab> &offered, bool idea)
{
    // Deleting the strip also clears the QPointer, so the early return below leaves tabStrip()
    // null. The hash holds plain pointers to the strip's buttons and must be emptied along with
    // it.
    delete m_tabStrip.data();
    m_tabs.clear();
    // takeAt passes ownership to the caller, so what is still in the row, such as the stretch of a
    // header without tabs, is deleted by hand.
    while (QLayoutItem *item = m_tabRow->takeAt(0))
        delete item;
    m_shownTabs = offered;
    m_shownForIdea = idea;
    // Without tabs the stretch takes the free width in the strip's place and keeps the scan
    // control at the right end.
    if (m_shownTabs.isEmpty()) {
        m_tabRow->addStretch(1);
        return;
    }
    QList<SegmentOption> options;
    // The tab travels as its int value: it goes into the option here, comes back in the callback
    // as a QVariant and is turned into the enum again. m_tabs uses the same int as its key.
    for (EWorkspaceTab tab : std::as_const(m_shownTabs))
        options.append({int(tab), workspaceTabLabel(tab, idea), workspaceTabIcon(tab)});
    m_tabStrip = new SegmentedChoice(options, int(m_controller.tab.value()), [this](const QVariant &value) {
        m_controller.selectTab(EWorkspaceTab(value.toInt()));
    });
    m_tabStrip->setObjectName(QStringLiteral("tabStrip"));
    for (SegmentTab *button : m_tabStrip->tabs()) {
        const auto tab = EWorkspaceTab(button->option().value.toInt());
        button->setObjectName(QStringLiteral("tab/") + enumName(tab));
        updateTabOffer(tab, button);
        m_tabs.insert(int(tab), button);
    }
    m_tabRow->addWidget(m_tabStrip, 1);
}

// Before the strip exists, or when the overview is not among the offered tabs, only the flag is
// kept; updateTabOffer reads it once a button is made.
void WorkspaceHeader::setOverviewOffered(bool offered)
{
    if (offered == m_overviewOffered)
        return;
    m_overviewOffered = offered;
    // Only the overview tab's state changes: the strip stays as built.
    if (SegmentTab *button = m_tabs.value(int(EWorkspaceTab::overview)))
        updateTabOffer(EWorkspaceTab::overview, button);
}

void WorkspaceHeader::updateTabOffer(EWorkspaceTab tab, SegmentTab *button)
{
    const bool shown = tabShownOn(tab);
    button->setEnabled(shown);
    button->setToolTip(shown ? QString() : missingTabText(tab));
}

// The overview needs both conditions: it is in the built list, yet stays off when the page has no
// overview services.
bool WorkspaceHeader::tabShownOn(EWorkspaceTab tab) const
{
    return workspaceTabBuilt(tab) && (tab != EWorkspaceTab::overview || m_overviewOffered);
}

void WorkspaceHeader::rebuildMarkets()
{
    const std::optional<TrackedApp> &app = m_controller.openApp.value();
    // One market leaves nothing to choose, so it is treated as none: a list of one becomes empty
    // and hides both rows, while a list of two is kept whole.
    const QStringList markets = app && app->markets.size() > 1 ? app->markets : QStringList();
    if (markets == m_markets->markets())
        return;
    m_markets->setMarkets(markets);
    m_languages->setMarkets(markets);
    if (markets.isEmpty()) {
        m_markets->setTrailing(nullptr);
        return;
    }
    // The pencil is made only when there is none, so going from two markets to three keeps the
    // same button.
    if (!m_markets->trailing()) {
        auto *edit = new SquareIconButton(
            AppIcon::edit, texts::currentTranslations().workspace().menu().editCountries(),
            [this] { changeOpenAppMarkets(this, QPointer<WorkspaceController>(&m_controller), m_titleServices); }, 28,
            std::nullopt, m_markets);
        edit->setObjectName(QStringLiteral("editMarkets"));
        m_markets->setTrailing(edit);
    }
    // Counts are otherwise set only when countsChanged fires, so a new set of chips has to be
    // given the present ones here.
    updateMarketCounts();
}

void WorkspaceHeader::updateMarketCounts()
{
    m_markets->setCounts(m_controller.keywords().counts().markets);
    m_languages->setCounts(m_controller.keywords().counts().markets);
}

void WorkspaceHeader::updateSelection()
{
    const EWorkspaceTab current = m_controller.tab.value();
    if (m_tabStrip)
        m_tabStrip->setCurrent(int(current));
    // The overview, keywords and charts tabs offer the all-markets view.
    const bool offersAll =
        current == EWorkspaceTab::overview || current == EWorkspaceTab::keywords || current == EWorkspaceTab::charts;
    // A tab without the all-markets view needs one definite market, so it marks marketCode there
    // instead of asking for the active one.
    const std::optional<QString> shown =
        offersAll ? m_controller.activeMarketCode() : std::optional<QString>(m_controller.marketCode.value());
    m_markets->setAllMarketsOffered(offersAll);
    m_markets->setSelected(shown);
    // One draft serves every market of a listing language: the drafts tab picks languages.
    const bool drafts = current == EWorkspaceTab::drafts;
    const bool several = !m_markets->markets().isEmpty();
    m_markets->setVisible(several && !drafts);
    m_languages->setVisible(several && drafts);
    // Set even while the row is hidden, so the right language is already marked when the drafts
    // tab opens.
    m_languages->setSelected(m_controller.marketCode.value());
}

void WorkspaceHeader::setNarrowWindow(bool narrow)
{
    if (m_narrowWindow == narrow)
        return;
    m_narrowWindow = narrow;
    // The column's left margin already covers part of the way: 44 + 10 - 16 leaves 38, and the
    // title button's halo margin comes off that, so its visible box starts 10 after the drawer
    // button.
    const int room =
        drawerButtonEnd + drawerButtonGap - layout()->contentsMargins().left() - PressableControl::haloMargin;
    m_drawerRoom->changeSize(narrow ? room : 0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    // Changing a spacer's size does not make its layout measure again, so the row is invalidated
    // by hand. The title follows, since the window's mode changes its room without any resize of
    // this widget.
    m_barRow->invalidate();
    updateTitle();
}

void WorkspaceHeader::updateTitle()
{
    // The strip takes the widest of its forms that fits the room; the name gets what is
    // left, at most 280, and is left out below 120 (the icon and the arrow stay).
    const QMargins margins = layout()->contentsMargins();
    // At a width of 1200 the room is 1200 - 16 - 16 - 328 = 840, or 798 in a narrow window. If the
    // chosen form of the strip takes 600 of the 840, 240 are left and the name may take 230;
    // without a strip it would stop at 280.
    const double room =
        width() - margins.left() - margins.right() - fixedRoom - (m_narrowWindow ? narrowWindowRoom : 0);
    double left = room;
    if (m_tabStrip) {
        const ChoiceStripWidths widths = m_tabStrip->widths();
        switch (choiceFormFor(widths, room, true)) {
        case ChoiceForm::wide:
            left -= widths.wide;
            break;
        case ChoiceForm::middle:
            left -= widths.middle;
            break;
        case ChoiceForm::narrow:
            left -= widths.narrow;
            break;
        }
    }
    const int most = std::min(int(left) - 10, 280);
    m_titleButton->setNameWidth(most >= 120 ? std::optional<int>(most) : std::nullopt);
}

// The strip's form and the name's width both depend on width(), so they are worked out again at
// every resize.
void WorkspaceHeader::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateTitle();
}

} // namespace quorvel
