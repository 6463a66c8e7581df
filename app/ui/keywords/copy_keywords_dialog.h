#pragma once
// The dialog that copies the phrases of keywords into another tracked app or idea: the
// app to copy into (the first other one at first), and its markets to tick, those in the
// countries of the keywords' markets ticked at first. The copy runs after the dialog
// closed and tells its outcome in a notice.
#include "app/ui/keywords/keyword_row_services.h"

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace quorvel {

class DialogLayer;
class DropdownPill;
class MarketCheckList;

// The target's markets ticked when it is picked: those in the countries of the keywords'
// markets, in the target's order; else its first market. An unknown market code, of the
// keywords or of the target, throws "Unsupported market: " with the code.
QStringList preselectedTargetMarkets(const std::vector<TrackedKeyword> &keywords, const TrackedApp &target);
// An app by its name; an idea's name inside the idea label.
QString copyTargetLabel(const TrackedApp &app);

class CopyKeywordsBody : public QWidget
{
    Q_OBJECT
public:
    explicit CopyKeywordsBody(std::vector<TrackedKeyword> keywords, QWidget *parent = nullptr);

    // The apps to copy into, once loaded; the first becomes the target.
    void setCandidates(std::vector<TrackedApp> apps);
    void pickApp(const TrackedApp &app);

    const std::vector<TrackedKeyword> &keywords() const { return m_keywords; }
    std::optional<TrackedApp> target() const { return m_target; }
    // The ticked markets, in the target's order.
    QStringList chosenMarkets() const;
    int phraseCount() const;
    bool canCopy() const;
    // The text shown instead of the choice: loading, or no other app.
    QString stateText() const;
    DropdownPill *appChoice() const { return m_choice; }
    MarketCheckList *marketList() const { return m_markets; }

signals:
    void stateChanged();

private:
    std::vector<TrackedKeyword> m_keywords;
    std::optional<std::vector<TrackedApp>> m_candidates;
    std::optional<TrackedApp> m_target;
    QVBoxLayout *m_column;
    QLabel *m_state;
    DropdownPill *m_choice = nullptr;
    MarketCheckList *m_markets = nullptr;
};

// The dialog over the context's window, not yet shown: cancel, and copy, enabled while
// there is a target, a ticked market and a phrase. Copy finishes the layer with a map of
// the target's id ("app") and the ticked markets ("markets").
DialogLayer *buildCopyKeywordsDialog(QWidget *context, CopyKeywordsBody *body);

// Loads the other apps, shows the dialog, and on copy starts the copy without waiting;
// completes when the dialog closes.
QCoro::Task<void> showCopyKeywordsDialog(QWidget *context, std::vector<TrackedKeyword> keywords,
                                         KeywordRowServices services);

// Copies and tells the outcome: the count and the target's name, that nothing was new,
// or the failure's text.
QCoro::Task<void> copyKeywordsAndTell(KeywordRowServices services, std::vector<TrackedKeyword> keywords,
                                      TrackedApp target, QStringList markets);

} // namespace quorvel
