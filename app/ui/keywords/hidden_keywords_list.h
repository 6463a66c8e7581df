#pragma once
// The list of the hidden keywords of the page's hidden view: a header with the select-all
// box, then one 46 px row per hidden keyword with its pick box, phrase, market, note, a
// button that shows it again and one that deletes it.
#include "app/ui/keywords/keyword_row_actions.h"

#include <QWidget>

#include <functional>

class QScrollArea;
class QVBoxLayout;

namespace quorvel {

class KeywordWorkspace;
class PickBox;

struct HiddenKeywordsInputs
{
    std::function<void(KeywordRowAction, const std::vector<KeywordRow> &)> runAction;
    // A secondary click on a row: the row menu at the pointer.
    std::function<void(const QPoint &globalPosition, const std::vector<KeywordRow> &)> showRowMenu;
};

class HiddenKeywordsList : public QWidget
{
    Q_OBJECT
public:
    static constexpr int rowHeight = 46;

    HiddenKeywordsList(KeywordWorkspace &workspace, HiddenKeywordsInputs inputs, QWidget *parent = nullptr);

    PickBox *pickAllBox() const { return m_pickAll; }
    // The row of a keyword by its uid, or null.
    QWidget *rowOf(const QString &uid) const;
    QStringList rowKeys() const;
    void rebuild();

private:
    QWidget *buildRow(const KeywordRow &row, bool showMarket);

    KeywordWorkspace &m_workspace;
    HiddenKeywordsInputs m_inputs;
    QVBoxLayout *m_column;
    QWidget *m_header = nullptr;
    PickBox *m_pickAll = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_empty = nullptr;
    QList<QWidget *> m_rows;
};

} // namespace quorvel
