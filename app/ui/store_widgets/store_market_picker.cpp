/*
 * Runs the choice of an ordered market list. The index turns the market tables into searchable
 * entries once, and rebuild() asks it which codes to show and in what order. Search text, ticks
 * and a new main market all end in rebuild(), which hides, places and shows rows made once in the
 * constructor. Ticks, order and the main mark are derived from m_chosen, so it is changed first,
 * then the rows, and the signal goes out last. The coroutine at the end puts the picker in a
 * dialog and waits for its result.
 */
#include "app/ui/store_widgets/store_market_picker.h"

#include "app/sources/markets/market_names.h"
#include "app/sources/markets/market_tables.h"
#include "app/texts/translations.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/text_colour.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/market_label.h"
#include "app/ui/store_widgets/market_row.h"
#include "app/ui/store_widgets/market_search_field.h"
#include "app/ui/shared/translation_provider.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

namespace {

// Past any real list, so unchosen markets sort after the chosen ones.
constexpr qsizetype notChosenRank = 1048576;
constexpr int dialogWidth = 440;
constexpr int dialogHeight = 540;

// Lays the shown rows out top to bottom; the scroll area takes the column's height.
class RowColumn : public QWidget
{
public:
    using QWidget::QWidget;

    // Rows missing from the new list are neither moved nor hidden here; rebuild() hides them
    // before it calls this.
    void setRows(QList<QWidget *> rows)
    {
        m_rows = std::move(rows);
        place();
    }

protected:
    bool event(QEvent *event) override
    {
        // The column has no layout of its own, so a visible row whose size hint changes reports it
        // as a LayoutRequest; without this the rows below would keep their old places.
        if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)
            place();
        return QWidget::event(event);
    }

private:
    void place()
    {
        // Rows of 40 and 52 px get the tops 0 and 40, and the column becomes 92 px high.
        int y = 0;
        for (QWidget *row : std::as_const(m_rows)) {
            const int height = row->sizeHint().height();
            row->setGeometry(0, y, width(), height);
            y += height;
        }
        // Setting the minimum can resize the column and run place() again; that pass finds the
        // same height and ends there.
        if (minimumHeight() != y)
            setMinimumHeight(y);
    }

    QList<QWidget *> m_rows;
};

} // namespace

StoreMarketIndex::StoreMarketIndex(EStore store)
{
    for (const Market &market : marketsOfStore(store)) {
        Entry entry;
        entry.code = market.code;
        entry.country = market.country.toLower();
        entry.displayName = countryDisplayName(market.code);
        entry.names = {entry.displayName.toLower(), market.name.toLower(), marketLanguageLabel(market.code).toLower()};
        // A market without languages is not asked for its main one; it is still found by its other
        // three names.
        if (!market.languages.empty())
            entry.names.append(mainLanguageOfMarket(market).name.toLower());
        m_entries.push_back(std::move(entry));
    }
}

// Expects the query trimmed and in lower case, as rows() prepares it. The country code counts only
// when typed whole, a name at any place in it: with the code "ch" and the single name
// "switzerland", "ch" and "zer" match but "c" does not.
bool StoreMarketIndex::matches(const Entry &entry, const QString &query)
{
    if (query.isEmpty() || entry.country == query)
        return true;
    return std::any_of(entry.names.begin(), entry.names.end(),
                       [&query](const QString &name) { return name.contains(query); });
}

QStringList StoreMarketIndex::rows(const QStringList &chosen, const QString &query) const
{
    const QString q = query.trimmed().toLower();
    struct Shown
    {
        qsizetype rank;
        // Points into m_entries, which stays unchanged while this method runs, so no entry is
        // copied for sorting.
        const Entry *entry;
    };
    std::vector<Shown> shown;
    for (const Entry &entry : m_entries) {
        if (!matches(entry, q))
            continue;
        // The first occurrence decides the rank, so a repeated code still gives one row. With {FR,
        // US} chosen, FR ranks 0, US 1 and the others notChosenRank.
        const qsizetype at = chosen.indexOf(entry.code);
        shown.push_back({at < 0 ? notChosenRank : at, &entry});
    }
    // Chosen markets differ in rank, so the name decides among the unchosen ones, which share a
    // rank. The stable sort leaves equal names in table order.
    std::stable_sort(shown.begin(), shown.end(), [](const Shown &a, const Shown &b) {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        return a.entry->displayName < b.entry->displayName;
    });
    QStringList codes;
    codes.reserve(qsizetype(shown.size()));
    for (const Shown &row : shown)
        codes.append(row.entry->code);
    return codes;
}

QStringList StoreMarketIndex::codes() const
{
    QStringList codes;
    for (const Entry &entry : m_entries)
        codes.append(entry.code);
    return codes;
}

StoreMarketPicker::StoreMarketPicker(QStringList initialCodes, EStore store, const texts::Translations &texts,
                                     QWidget *parent)
    : QWidget(parent)
    , m_texts(texts)
    , m_index(store)
    , m_chosen(std::move(initialCodes))
    , m_search(new MarketSearchField(texts.markets().searchHint(), this))
    , m_scroll(new QScrollArea(this))
    , m_list(new RowColumn)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_search);
    column->addSpacing(10);
    column->addWidget(m_scroll, 1);
    m_scroll->setObjectName(QStringLiteral("marketRows"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The column takes the viewport's width, and its height can grow past the viewport through the
    // minimum that place() sets.
    m_scroll->setWidgetResizable(true);
    m_scroll->viewport()->setAutoFillBackground(false);
    // The column was made without a parent; the scroll area owns it from here.
    m_scroll->setWidget(m_list);
    m_list->setAutoFillBackground(false); // setWidget turns it on

    // Every row is made once; a search only hides, shows and moves them.
    for (const QString &code : m_index.codes()) {
        auto *row = new MarketRow(code, QString(), m_list);
        row->hide();
        // The row has flipped its own box by now. The rebuild sets the box again without
        // announcing it, so the signal does not come back here.
        connect(row, &MarketRow::flipped, this, [this, code](bool ticked) { setTicked(code, ticked); });
        m_rows.insert(code, row);
        m_ends.insert(code, RowEnd::none);
    }
    connect(m_search, &QLineEdit::textChanged, this, &StoreMarketPicker::setQuery);
    // Comes after the loop because rebuild() uses the row of each shown code without a null check.
    rebuild();
}

void StoreMarketPicker::setQuery(const QString &text)
{
    m_query = text;
    rebuild();
}

// The order of ticking is the order of the result. With {US, FR} chosen, unticking US leaves {FR},
// so FR moves up to be the main market.
void StoreMarketPicker::setTicked(const QString &code, bool ticked)
{
    if (ticked)
        m_chosen.append(code);
    else
        m_chosen.removeOne(code);
    rebuild();
    emit chosenChanged();
}

// Of {US, FR, DE}, makeMain(DE) gives {DE, US, FR}. A code that is not chosen changes nothing and
// sends no signal.
void StoreMarketPicker::makeMain(const QString &code)
{
    if (!m_chosen.removeOne(code))
        return;
    m_chosen.prepend(code);
    rebuild();
    emit chosenChanged();
}

void StoreMarketPicker::rebuild()
{
    // m_shown still holds the previous result at this point; comparing the two hides just the rows
    // that drop out.
    const QStringList shown = m_index.rows(m_chosen, m_query);
    const QSet<QString> stillShown(shown.begin(), shown.end());
    for (const QString &code : std::as_const(m_shown))
        if (!stillShown.contains(code))
            m_rows.value(code)->hide();
    QList<QWidget *> rows;
    rows.reserve(shown.size());
    for (const QString &code : shown) {
        MarketRow *row = m_rows.value(code);
        const bool ticked = m_chosen.contains(code);
        row->setTicked(ticked);
        // front() is read only for a ticked row, which proves that m_chosen is not empty.
        updateEnd(row, !ticked ? RowEnd::none : m_chosen.front() == code ? RowEnd::main : RowEnd::makeMain);
        rows.append(row);
    }
    m_shown = shown;
    // The header holds the column as a plain QWidget because its type is local to this file; the
    // cast relies on the constructor having made a RowColumn. Rows are placed before they are
    // shown, so none appears at an old position.
    static_cast<RowColumn *>(m_list)->setRows(rows);
    for (QWidget *row : std::as_const(rows))
        row->show();
}

void StoreMarketPicker::updateEnd(MarketRow *row, RowEnd end)
{
    // Remembers what stands at the row's end, so typing in the search line keeps the existing
    // label or button instead of making new ones.
    RowEnd &current = m_ends[row->code()];
    if (current == end)
        return;
    current = end;
    switch (end) {
    case RowEnd::none:
        row->setEndWidget(nullptr);
        break;
    case RowEnd::main: {
        auto *label = new QLabel(m_texts.markets().main());
        label->setObjectName(QStringLiteral("mainMarket"));
        label->setFont(LogicalFont(12, 600).font());
        row->setEndWidget(label);
        // Must follow setEndWidget(), since the label is looked up through the row.
        colourMainMark();
        break;
    }
    case RowEnd::makeMain: {
        const QString code = row->code();
        auto *button = new PillButton(
            m_texts.markets().makeMain(), [this, code] { makeMain(code); },
            PillButtonOptions{.selected = false, .filled = false, .padding = {8, 3, 8, 3}, .hint = {}});
        button->setObjectName(QStringLiteral("makeMain"));
        row->setEndWidget(button);
        break;
    }
    }
}

void StoreMarketPicker::colourMainMark()
{
    if (m_chosen.isEmpty())
        return;
    // Null when the first chosen code belongs to another store and has no row; then there is no
    // mark to colour. The cast also fails while the row's end holds no label.
    MarketRow *row = m_rows.value(m_chosen.front());
    auto *label = row ? qobject_cast<QLabel *>(row->endWidget()) : nullptr;
    if (!label)
        return;
    followTextColour(label, paletteScoreHigh);
}

void StoreMarketPicker::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        colourMainMark();
    QWidget::changeEvent(event);
}

void StoreMarketPicker::showEvent(QShowEvent *event)
{
    // pickStoreMarkets() makes the picker without a parent, so the colour taken in the constructor
    // may not be that of the theme around the dialog.
    colourMainMark();
    QWidget::showEvent(event);
}

QCoro::Task<std::optional<QStringList>> pickStoreMarkets(QWidget *context, QStringList initialCodes, QString title,
                                                         EStore store)
{
    // Without a widget to open over, the answer is the same as for a cancelled dialog.
    if (!context)
        co_return std::nullopt;
    const texts::Translations &texts = texts::uiTextsOf(context);
    auto *picker = new StoreMarketPicker(std::move(initialCodes), store, texts);
    auto *dialog = new AppDialog(std::move(title), picker, dialogWidth, dialogHeight);
    auto *layer = new DialogLayer(context, dialog);
    auto *cancel = new PillButton(texts.common().cancel(), [layer] { layer->finish(std::nullopt); });
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto *confirm = new PillButton(
        QString(), [layer, picker] { layer->finish(QVariant(picker->chosen())); },
        PillButtonOptions{.selected = false, .filled = true, .padding = {12, 6, 12, 6}, .hint = {}});
    confirm->setObjectName(QStringLiteral("confirmButton"));
    dialog->addAction(cancel);
    dialog->addAction(confirm);
    const auto update = [confirm, picker, &texts] {
        confirm->setText(texts.common().choose({qint64(picker->chosen().size())}));
        confirm->setEnabled(!picker->chosen().isEmpty());
    };
    // The constructor emits no chosenChanged, so this first call gives the button its text and
    // disables it for an empty choice. It comes before relayout(), which can then count on the
    // real text.
    update();
    QObject::connect(picker, &StoreMarketPicker::chosenChanged, confirm, update);
    layer->relayout();
    const PendingResult<QVariant> result = layer->result();
    layer->show();
    picker->searchField()->setFocus(Qt::OtherFocusReason);
    const std::optional<QVariant> value = co_await result;
    // Cancel finishes the layer with no value; confirm always carries a list, wrapped in a
    // QVariant.
    if (!value)
        co_return std::nullopt;
    co_return value->toStringList();
}

} // namespace quorvel
