#pragma once
// What the keyword table reads from the workspace and what it asks of it. The table keeps
// no state of its own: the workspace answers, changes its values and says `changed`.
#include "app/keywords/numbers/keyword_row.h"

#include <QObject>
#include <QPoint>
#include <QStringList>

#include <optional>
#include <vector>

class QWidget;

namespace quorvel {

enum class KeywordHeaderColumn { keyword, market };

class KeywordTableHost : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual std::optional<QString> selectedRowKey() const = 0;
    virtual bool isPicked(const QString &rowKey) const = 0;
    // No market is chosen: every market's rows are shown.
    virtual bool isAllMarketsView() const = 0;
    virtual bool isIdeaOpen() const = 0;
    virtual std::optional<QString> meaningToShow(const KeywordRow &row) const = 0;

    // Selects the row, or clears the selection with none.
    virtual void selectRow(const std::optional<KeywordRow> &row) = 0;
    virtual void togglePickedRows(const QStringList &rowKeys) = 0;
    virtual void pickRowRange(const QStringList &shownOrder, const QStringList &rowKeys) = 0;
    virtual void togglePickAll() = 0;
    virtual void showRowMenu(const QPoint &globalPosition, const std::vector<KeywordRow> &rows) = 0;
    virtual void toggleStarred(const std::vector<DBKeywordItem> &keywords) = 0;
    virtual void copyPhrases(const std::vector<KeywordRow> &rows) = 0;
    // The sortable header of a column.
    virtual QWidget *headerCell(KeywordHeaderColumn column, const QString &label) = 0;

signals:
    // The selection, the picks or the market view changed.
    void changed();
};

} // namespace quorvel
