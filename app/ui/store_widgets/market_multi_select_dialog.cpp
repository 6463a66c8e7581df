/*
 * Keeps a set of ticked market codes and shows it as a list of rows with a select-all button and a
 * confirm button. MarketMultiSelection holds the state: a flipped row or the select-all button
 * changes it, its changed() signal runs one function that refreshes rows and buttons, and confirm
 * reads result(). buildMarketMultiSelectDialog() assembles this without showing it;
 * showMarketMultiSelect() shows it and waits for the answer.
 */
#include "app/ui/store_widgets/market_multi_select_dialog.h"

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/store_widgets/market_row.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvel {

MarketMultiSelection::MarketMultiSelection(QStringList items, const QStringList &initial, QObject *parent)
    : QObject(parent)
    , m_items(std::move(items))
{
    // Codes that are not among the items are dropped, so count() and result() never include a
    // market without a row.
    for (const QString &code : initial)
        if (m_items.contains(code))
            m_selected.insert(code);
}

void MarketMultiSelection::setSelected(const QString &code, bool selected)
{
    // An unknown code or an unchanged state returns without a signal, so changed() from here means
    // a real change.
    if (!m_items.contains(code) || selected == m_selected.contains(code))
        return;
    if (selected)
        m_selected.insert(code);
    else
        m_selected.remove(code);
    emit changed();
}

void MarketMultiSelection::toggleAll()
{
    if (allSelected())
        m_selected.clear();
    else
        m_selected = QSet<QString>(m_items.begin(), m_items.end());
    emit changed();
}

QStringList MarketMultiSelection::result() const
{
    QStringList codes;
    // Walks the items rather than the set, because a QSet has no fixed order. A code listed twice
    // is given once: items us, de, us with us ticked give just us.
    for (const QString &code : m_items)
        if (m_selected.contains(code) && !codes.contains(code))
            codes << code;
    return codes;
}

DialogLayer *buildMarketMultiSelectDialog(QWidget *context, const QStringList &items, const QStringList &initial,
                                          const QString &title)
{
    const auto &texts = texts::currentTranslations().common();
    auto *body = new QWidget;
    // The selection belongs to the body, so it lives as long as the rows and buttons that use it.
    auto *selection = new MarketMultiSelection(items, initial, body);
    selection->setObjectName(QStringLiteral("selection"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *all = new PillButton(QString(), [selection] { selection->toggleAll(); });
    all->setObjectName(QStringLiteral("allButton"));
    column->addWidget(all, 0, Qt::AlignLeft);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *rows = new QWidget;
    auto *list = new QVBoxLayout(rows);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    QList<MarketRow *> marketRows;
    for (const QString &code : items) {
        auto *row = new MarketRow(code);
        row->setObjectName(QStringLiteral("row:") + code);
        // Set before the connection, and setTicked() raises no flipped() anyway, so the starting
        // ticks do not come back as user changes.
        row->setTicked(selection->isSelected(code));
        QObject::connect(row, &MarketRow::flipped, selection,
                         [selection, code](bool ticked) { selection->setSelected(code, ticked); });
        list->addWidget(row);
        marketRows << row;
    }
    list->addStretch(1);
    scroll->setWidget(rows);
    // Must follow setWidget(), which turns the background fill of the rows on.
    scroll->viewport()->setAutoFillBackground(false);
    rows->setAutoFillBackground(false);
    column->addWidget(scroll, 1);

    auto *dialog = new AppDialog(title, body, 400, 480);
    auto *layer = new DialogLayer(context, dialog);
    auto *cancel = new PillButton(texts.cancel(), [layer] { layer->finish(std::nullopt); });
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto *confirm = new PillButton(
        QString(), [layer, selection] { layer->finish(selection->result()); },
        PillButtonOptions{.selected = false, .filled = true, .padding = {12, 6, 12, 6}, .hint = {}});
    confirm->setObjectName(QStringLiteral("confirmButton"));
    dialog->addAction(cancel);
    dialog->addAction(confirm);
    // Brings the buttons and rows in line with the selection. Rows are included because select-all
    // changes them from outside; setTicked() does not emit flipped(), so this cannot loop back
    // into setSelected(). With nothing ticked, confirm is disabled, so the button cannot give an
    // empty list.
    const auto follow = [selection, all, confirm, marketRows] {
        all->setText(selection->allSelected() ? texts::currentTranslations().common().clear()
                                              : texts::currentTranslations().common().selectAll());
        confirm->setText(texts::currentTranslations().common().choose({qint64(selection->count())}));
        confirm->setEnabled(selection->count() > 0);
        for (MarketRow *row : marketRows)
            row->setTicked(selection->isSelected(row->code()));
    };
    // The first call gives both buttons their texts, as they were made with empty ones; it comes
    // before relayout() so that the layout sees the real labels.
    follow();
    QObject::connect(selection, &MarketMultiSelection::changed, confirm, follow);
    layer->relayout();
    return layer;
}

QCoro::Task<std::optional<QStringList>> showMarketMultiSelect(QWidget *context, QStringList items, QStringList initial,
                                                              QString title)
{
    if (!context)
        co_return std::nullopt;
    DialogLayer *layer = buildMarketMultiSelectDialog(context, items, initial, title);
    const PendingResult<QVariant> result = layer->result();
    layer->show();
    const std::optional<QVariant> value = co_await result;
    // No value means cancelled, which stays distinct from a list of codes.
    if (!value)
        co_return std::nullopt;
    co_return value->toStringList();
}

} // namespace quorvel
