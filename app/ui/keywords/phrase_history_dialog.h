#pragma once
// The large history of one keyword: its phrase as the title, its market and a close
// button above the history panel. When the workspace's rows change the dialog finds its
// keyword again by uid and loads anew only when the row itself changed.
#include "app/ui/keywords/phrase_history_panel.h"

#include "app/keywords/numbers/keyword_row.h"

namespace quorvel {

class DialogLayer;
class KeywordWorkspace;
class SquareIconButton;

class PhraseHistoryBody : public QWidget
{
    Q_OBJECT
public:
    using Load = std::function<QCoro::Task<std::optional<std::vector<HistoryPoint>>>(KeywordRow row)>;

    PhraseHistoryBody(KeywordRow row, bool idea, std::optional<HistoryMetric> metric, Load load,
                      QWidget *parent = nullptr);

    const KeywordRow &row() const { return m_row; }
    PhraseHistoryPanel *panel() const { return m_panel; }
    SquareIconButton *closeButton() const { return m_close; }
    QString marketText() const;
    // The workspace's rows now.
    void takeRows(const std::vector<KeywordRow> &rows);

signals:
    void closeRequested();

private:
    KeywordRow m_row;
    Load m_load;
    PhraseHistoryPanel *m_panel;
    SquareIconButton *m_close;
    QString m_market;
};

// Whether two readings of a keyword's row differ in what its history shows.
bool historyRowChanged(const KeywordRow &before, const KeywordRow &after);

// The dialog over the context's window (920 by 560), not yet shown.
DialogLayer *buildPhraseHistoryDialog(QWidget *context, PhraseHistoryBody *body);

// Shows it over the workspace's rows; completes when it closes.
QCoro::Task<void> showPhraseHistoryDialog(QWidget *context, KeywordWorkspace *workspace, KeywordRow row, bool idea,
                                          PhraseHistoryBody::Load load,
                                          std::optional<HistoryMetric> metric = std::nullopt);

} // namespace quorvel
