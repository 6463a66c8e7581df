#pragma once
// The keyword import dialog over a parsed file or a pasted table: which column holds the
// phrases and which the countries, whether the phrases go where the file says or into
// chosen markets, what goes where and what is left out; then the import, told in a notice.
// "From a file…" and "Paste a table" of the ways to add keywords end here.
#include "app/core/util/failures.h"
#include "app/keywords/export/keyword_import.h"
#include "app/ui/exchange/keyword_exchange_services.h"

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace quorvel {

class DropdownPill;
class MarketCheckList;

class KeywordImportBody : public QWidget
{
    Q_OBJECT
public:
    // `fileName` is empty for a pasted table.
    KeywordImportBody(TrackedApp app, ParsedKeywordFile file, QString fileName, QWidget *parent = nullptr);

    const KeywordImportPlan &plan() const { return m_plan; }
    const TrackedApp &app() const { return m_app; }
    // The file with the phrase and country columns as picked.
    const ParsedKeywordFile &file() const { return m_file; }
    bool canImport() const;

    void setPhraseColumn(int column);
    void setCountryColumn(std::optional<int> column);
    // Into these markets; none: where the file says.
    void setChosenMarkets(const QStringList &markets);
    // The lines of what goes where, as shown.
    QStringList summaryLines() const;

signals:
    void planChanged();

private:
    void replan();

    TrackedApp m_app;
    ParsedKeywordFile m_file;
    KeywordImportPlan m_plan;
    QStringList m_chosen;
    DropdownPill *m_phrases = nullptr;
    DropdownPill *m_countries = nullptr;
    MarketCheckList *m_markets = nullptr;
    QLabel *m_summary;
};

// Shows the dialog for the app and imports what the user confirms. A table with number
// columns offers the numbers mode too, which takes its phrases along.
QCoro::Task<void> showKeywordImportDialog(QWidget *context, TrackedApp app, ParsedKeywordFile file, QString fileName,
                                          KeywordExchangeServices services);

// The numbers mode: the file's numbers kept under a named source, the phrases too when
// the user untick "only the numbers". `sourceName` seeds the source field.
QCoro::Task<void> showNumberImportDialog(QWidget *context, TrackedApp app, ParsedKeywordFile file, QString fileName,
                                         QString sourceName, KeywordExchangeServices services, bool onlyNumbers = true);
// Picks a numbers file, reads it and opens the numbers mode; troubles in notices.
QCoro::Task<void> importNumbersFromFile(QWidget *context, TrackedApp app, QString sourceName,
                                        KeywordExchangeServices services);

// The text of a file trouble, for its notice.
QString keywordFileErrorText(const KeywordFileException &error);

// "From a file…": picks a keyword file, reads it and opens the dialog; troubles in notices.
QCoro::Task<void> importKeywordsFromFile(QWidget *context, TrackedApp app, KeywordExchangeServices services);
// "Paste a table": the clipboard's text parsed as a table, then the dialog.
QCoro::Task<void> importKeywordsFromClipboard(QWidget *context, TrackedApp app, KeywordExchangeServices services);

} // namespace quorvel
