/*
 * Lists the muted keywords among the workspace's shown rows, under a header with a pick-all box,
 * or a single line of text when there are none. Nothing is updated in place: a click changes the
 * workspace's picks, the workspace signals the change, and rebuild() makes the header and rows
 * anew from its current state. Unhiding, deleting and the row menu go out through the callbacks in
 * the inputs, which may be empty. Each row widget carries its keyword's uid as object name, and
 * the lookups rely on that.
 */
#include "app/ui/keywords/hidden_keywords_list.h"

#include "app/keywords/table/keyword_workspace.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/square_icon_button.h"
#include "app/ui/core/text_colour.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/keyword_picks.h"
#include "app/ui/keywords/keyword_table_entries.h"
#include "app/ui/keywords/keyword_view_helpers.h"
#include "app/ui/keywords/line_label.h"
#include "app/ui/keywords/market_label.h"
#include "app/ui/keywords/page_pill.h"
#include "app/ui/keywords/pick_box.h"
#include "app/ui/keywords/workspace_table_bridge.h"
#include "app/ui/marks/hover_hint.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// The crossed-out eye before the list's title.
class EyeMark : public QWidget
{
public:
    explicit EyeMark(QWidget *parent) : QWidget(parent) { setFixedSize(15, 15); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintIcon(painter, AppIcon::hidden, QRectF(rect()), paletteMuted(this));
    }
};

// One hidden keyword: a click picks it (Shift from the anchor), a secondary click opens
// the row menu; the picked fill while picked.
class HiddenRow : public QWidget
{
public:
    // The picked state is fixed for the life of the row; a change of picks replaces the row
    // instead of repainting it.
    HiddenRow(bool picked, std::function<void(Qt::KeyboardModifiers)> click, std::function<void(QPoint)> menu,
              QWidget *parent)
        : QWidget(parent)
        , m_picked(picked)
        , m_click(std::move(click))
        , m_menu(std::move(menu))
    {
        setFixedHeight(HiddenKeywordsList::rowHeight);
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint the row when the pointer enters or leaves, which the hover fill in
        // paintEvent depends on.
        setAttribute(Qt::WA_Hover);
    }
    bool isPicked() const { return m_picked; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The picked fill wins over the hover fill, so a picked row looks the same under the
        // pointer.
        if (m_picked)
            painter.fillRect(rect(), paletteSelectedFill(this));
        else if (underMouse())
            painter.fillRect(rect(), paletteHover(this));
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Letting go outside the row cancels the click, as with an ordinary button.
        if (!rect().contains(event->position().toPoint()))
            return;
        if (event->button() == Qt::LeftButton && m_click)
            m_click(event->modifiers());
        else if (event->button() == Qt::RightButton && m_menu)
            m_menu(event->globalPosition().toPoint());
    }

private:
    bool m_picked;
    std::function<void(Qt::KeyboardModifiers)> m_click;
    std::function<void(QPoint)> m_menu;
};

} // namespace

HiddenKeywordsList::HiddenKeywordsList(KeywordWorkspace &workspace, HiddenKeywordsInputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_workspace(workspace)
    , m_inputs(std::move(inputs))
    , m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    connect(&workspace, &KeywordWorkspace::shownRowsChanged, this, &HiddenKeywordsList::rebuild);
    // Picks are drawn from values read while building, so a change of picks needs a rebuild just
    // as new rows do.
    connect(&workspace, &KeywordWorkspace::pickedRowsChanged, this, &HiddenKeywordsList::rebuild);
    rebuild();
}

// Finds the row by its object name, which buildRow sets to the uid; null when that keyword is not
// in the list.
QWidget *HiddenKeywordsList::rowOf(const QString &uid) const
{
    for (QWidget *row : m_rows)
        if (row->objectName() == uid)
            return row;
    return nullptr;
}

QStringList HiddenKeywordsList::rowKeys() const
{
    QStringList keys;
    for (QWidget *row : m_rows)
        keys << row->objectName();
    return keys;
}

// Throws away the old header, rows and empty text, then builds them again from the workspace. It
// can run in the middle of a click on one of its own rows, since that click changes the picks.
void HiddenKeywordsList::rebuild()
{
    for (QWidget *old : {m_header, static_cast<QWidget *>(m_scroll), m_empty})
        if (old) {
            m_column->removeWidget(old);
            old->hide();
            // A row or box below this widget may still be running the callback that led here, so
            // deletion waits for the event loop; hiding keeps the old widget out of sight until
            // then.
            old->deleteLater();
        }
    // The pick-all box is a child of the header and the rows are children of the scroll content,
    // so they go with their parents and only the pointers need clearing.
    m_header = m_empty = nullptr;
    m_scroll = nullptr;
    m_pickAll = nullptr;
    m_rows.clear();
    while (QLayoutItem *item = m_column->takeAt(0))
        delete item;

    const auto &texts = texts::currentTranslations().keywords();
    std::vector<KeywordRow> rows;
    for (const KeywordRow &row : m_workspace.shownRows())
        if (row.keyword.muted)
            rows.push_back(row);
    const QStringList picked = m_workspace.pickedRows();
    KeywordWorkspace *workspace = &m_workspace;

    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("header"));
    auto *header = new QHBoxLayout(m_header);
    header->setContentsMargins(18, 12, 18, 11);
    header->setSpacing(0);
    if (!rows.empty()) {
        int pickedCount = 0;
        QStringList keys;
        for (const KeywordRow &row : rows) {
            keys << row.keyword.uid;
            pickedCount += picked.contains(row.keyword.uid) ? 1 : 0;
        }
        // Three states: with 3 hidden rows, 0 picked gives false, 3 picked gives true, and 1 or 2
        // picked give no value, the mixed state. The list is not empty here, so 0 picked cannot
        // also count as all picked.
        const std::optional<bool> state = pickedCount == 0 ? std::optional<bool>(false)
            : pickedCount == int(rows.size())              ? std::optional<bool>(true)
                                                           : std::nullopt;
        // The callback holds its own copy of the hidden uids, so it toggles just the keywords
        // listed here, not every shown row.
        m_pickAll = new PickBox(
            state,
            [workspace, keys] {
                changeWorkspacePicks(*workspace, [&](KeywordPicks &picks) { picks.toggleAllPickedRows(keys); });
            },
            m_header);
        m_pickAll->setObjectName(QStringLiteral("pickAll"));
        new HoverHint(m_pickAll, texts.pickAll());
        header->addWidget(m_pickAll);
        header->addSpacing(6);
    }
    auto *eye = new EyeMark(m_header);
    eye->setObjectName(QStringLiteral("eye"));
    header->addWidget(eye);
    header->addSpacing(9);
    auto *title = new LineLabel(
        texts.hidden().header(), 12, 400, [](const QWidget *w) { return paletteTextSecondary(w); }, m_header);
    // Ignoring the title's own width lets a narrow list shrink it instead of being forced wider by
    // the text.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    header->addWidget(title, 1);
    m_header->setAutoFillBackground(false);
    m_column->addWidget(m_header);
    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("headerLine"));
    line->setFixedHeight(1);
    line->setFrameShape(QFrame::NoFrame);
    followFillColour(line, PaletteRole::border);
    m_column->addWidget(line);

    // From here on m_scroll stays null and m_rows empty, so rowOf() finds nothing and rowKeys() is
    // empty.
    if (rows.empty()) {
        m_empty = new LineLabel(
            texts.hidden().none(), 13, 400, [](const QWidget *w) { return paletteMuted(w); }, this);
        m_empty->setObjectName(QStringLiteral("empty"));
        m_column->addWidget(m_empty, 1, Qt::AlignCenter);
        return;
    }
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("rows"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    auto *list = new QVBoxLayout(content);
    // The bottom margin grows by the footer bar's inset so the last row can be scrolled clear of
    // it: an inset of 40 gives 46.
    list->setContentsMargins(0, 6, 0, 6 + int(footerBarInset(this)));
    list->setSpacing(0);
    // The market column appears only while the workspace has no single market set; otherwise it
    // would repeat the same one on each row.
    const bool showMarket = !m_workspace.market();
    for (const KeywordRow &row : rows) {
        QWidget *built = buildRow(row, showMarket);
        // buildRow() makes the row a child of the list; here it moves under the scroll content,
        // which then owns it.
        built->setParent(content);
        list->addWidget(built);
        m_rows.append(built);
    }
    // Takes up the spare height, so a few rows stay at the top.
    list->addStretch(1);
    m_scroll->setWidget(content);
    m_scroll->viewport()->setAutoFillBackground(false);
    // QScrollArea::setWidget turns this fill on, so it has to be switched off after that call.
    content->setAutoFillBackground(false);
    m_column->addWidget(m_scroll, 1);
}

// Builds one row with its pick box, phrase, optional market, note and two action buttons. The
// callbacks keep copies of the row and of the input functions, because the vector the row comes
// from ends with rebuild().
QWidget *HiddenKeywordsList::buildRow(const KeywordRow &row, bool showMarket)
{
    const auto &texts = texts::currentTranslations().keywords();
    KeywordWorkspace *workspace = &m_workspace;
    const QString uid = row.keyword.uid;
    const bool picked = m_workspace.pickedRows().contains(uid);
    const auto run = m_inputs.runAction;
    const auto menu = m_inputs.showRowMenu;
    // Shared by the row and its box: Shift picks a range up to this keyword, in the order of the
    // shown rows, and a click without it toggles this keyword alone.
    const auto togglePick = [workspace, uid](Qt::KeyboardModifiers modifiers) {
        changeWorkspacePicks(*workspace, [&](KeywordPicks &picks) {
            if (modifiers & Qt::ShiftModifier)
                picks.pickRowRange(rowKeysOf(workspace->shownRows()), {uid});
            else
                picks.togglePickedRows({uid});
        });
    };
    auto *widget = new HiddenRow(
        picked, togglePick,
        [menu, row](QPoint at) {
            if (menu)
                menu(at, {row});
        },
        this);
    widget->setObjectName(uid);
    auto *line = new QHBoxLayout(widget);
    line->setContentsMargins(18, 0, 10, 0);
    line->setSpacing(0);
    // The box passes no modifiers, so clicking it toggles this one row even with Shift held.
    auto *box = new PickBox(
        picked, [togglePick] { togglePick({}); }, widget);
    box->setObjectName(QStringLiteral("pick"));
    line->addWidget(box);
    line->addSpacing(8);
    auto *phrase = new LineLabel(
        row.keyword.phrase, 13, 500, [](const QWidget *w) { return paletteText(w); }, widget);
    phrase->setObjectName(QStringLiteral("phrase"));
    // With its own width ignored, the phrase shares the free space with the note by stretch, 3 to
    // 2: 300 pixels split into 180 and 120.
    phrase->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    line->addWidget(phrase, 3);
    if (showMarket) {
        auto *market = new MarketLabel(row.keyword.marketCode, widget);
        market->setObjectName(QStringLiteral("market"));
        // A fixed width keeps the market column lined up from row to row.
        market->setFixedWidth(74);
        line->addWidget(market);
    }
    auto *note = new LineLabel(
        row.keyword.note, 12.5, 400, [](const QWidget *w) { return paletteMuted(w); }, widget);
    note->setObjectName(QStringLiteral("note"));
    note->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    line->addWidget(note, 2);
    line->addSpacing(8);
    PagePillLook look;
    look.expandMark = false;
    look.bare = true;
    auto *again = new PagePill(
        keywordRowActionLabel(KeywordRowAction::unhide), look,
        [run, row] {
            if (run)
                run(KeywordRowAction::unhide, {row});
        },
        widget);
    again->setObjectName(QStringLiteral("unhide"));
    line->addWidget(again);
    line->addSpacing(4);
    auto *remove = new SquareIconButton(
        AppIcon::remove, texts.deleteKeyword(),
        [run, row] {
            if (run)
                run(KeywordRowAction::delete_, {row});
        },
        28, std::nullopt, widget);
    remove->setObjectName(QStringLiteral("delete"));
    line->addWidget(remove);
    return widget;
}

} // namespace quorvel
