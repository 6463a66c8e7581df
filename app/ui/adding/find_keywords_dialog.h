#pragma once
// The dialog that sets up a search for new keyword phrases of one app or idea: which of its
// markets, which modules may propose phrases, and, with a smart AI connection, whether only
// confirmed phrases are kept, a steer text and which brand phrases stay. It searches
// nothing: it closes with the choice, and its opener queues the search. A summary line
// tells the choice; the details open under "More settings". Confirming without a smart AI
// connection first asks whether to go on without AI.
#include "app/core/settings/app_settings.h"
#include "app/core/util/reactive_value.h"
#include "app/keywords/finding/find_keywords_queue.h"
#include "app/ui/shell/store_sources.h"

#include <qcoro/qcorotask.h>

#include <QMetaType>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <vector>

class QCheckBox;
class QLabel;

namespace quorvel {

class BrandOptions;
class DialogLayer;
class FindOptions;
class MarketCheckList;
class MoreSettingsToggle;
class PillButton;
class TextButton;

struct FindKeywordsChoice
{
    BrandKeep brands = {};
    bool useHints = true;
    QString seedText = {}; // trimmed
    QStringList markets = {}; // in the offered order
    QStringList sources = {}; // module ids, in the offered order
    bool operator==(const FindKeywordsChoice &) const = default;
};

struct FindKeywordsDialogOptions
{
    QStringList appMarkets = {}; // offered, in this order
    QStringList preselected = {}; // only those offered count
    bool isIdea = false;
    EStore store = EStore::appStore;
    std::vector<ModuleSourceChoice> sources = {};
    bool hintsAvailable = false;
    std::optional<QString> title = {}; // replaces "Find keywords"
    std::optional<QString> closeText = {}; // replaces "Cancel"
    QString seedText = {};
};

// The summary line: the markets, then with AI the hints, the steer text and the brands, then
// the chosen modules, joined by " · ".
struct FindKeywordsSummaryInput
{
    QStringList offered = {};
    QSet<QString> chosenMarkets = {};
    bool smartAi = false;
    bool useHints = true;
    QString seedText = {};
    bool isIdea = false;
    BrandKeep brands = {};
    std::vector<ModuleSourceChoice> sources = {};
    QSet<QString> chosenSources = {};
};
QString findKeywordsSummary(const FindKeywordsSummaryInput &input);

class FindKeywordsDialogBody : public QWidget
{
    Q_OBJECT
public:
    static constexpr int dialogWidth = 440;

    // The settings are watched: the AI's options show as soon as a smart connection is set.
    // None counts as no connection.
    FindKeywordsDialogBody(FindKeywordsDialogOptions options, ReactiveValue<AppSettings> *settings,
                           QWidget *parent = nullptr);

    const FindKeywordsDialogOptions &options() const { return m_options; }
    FindKeywordsChoice choice() const;
    bool canConfirm() const { return !m_chosenMarkets.isEmpty(); }
    bool hasSmartAi() const;
    bool detailsOpen() const { return m_detailsOpen; }
    QString summary() const;

    void setDetailsOpen(bool open);
    void setMarketChosen(const QString &code, bool chosen);
    void setSourceChosen(const QString &id, bool chosen);
    // Every offered market, or none when all are chosen already.
    void toggleAllMarkets();

    QLabel *summaryLabel() const { return m_summary; }
    MoreSettingsToggle *detailsToggle() const { return m_toggle; }
    QWidget *details() const { return m_details; }
    // Null with one offered market.
    TextButton *allMarketsButton() const { return m_allMarkets; }
    MarketCheckList *marketList() const { return m_markets; }
    // Null without offered sources.
    QLabel *sourcesHeading() const { return m_sourcesHeading; }
    QCheckBox *sourceBox(const QString &id) const;
    QWidget *aiSection() const { return m_aiSection; }
    FindOptions *findOptions() const { return m_findOptions; }
    BrandOptions *brandOptions() const { return m_brandOptions; }

signals:
    void stateChanged();

protected:
    void changeEvent(QEvent *event) override;

private:
    void refresh();

    FindKeywordsDialogOptions m_options;
    QPointer<ReactiveValue<AppSettings>> m_settings;
    QSet<QString> m_chosenMarkets;
    QSet<QString> m_chosenSources;
    bool m_useHints;
    BrandKeep m_brands;
    bool m_detailsOpen = false;

    QLabel *m_summary;
    MoreSettingsToggle *m_toggle;
    QWidget *m_details;
    TextButton *m_allMarkets = nullptr;
    MarketCheckList *m_markets;
    QLabel *m_sourcesHeading = nullptr;
    std::vector<std::pair<QString, QCheckBox *>> m_sourceBoxes;
    QWidget *m_aiSection;
    FindOptions *m_findOptions;
    BrandOptions *m_brandOptions;
};

// The dialog over the context's window, not yet shown. Its confirm button runs
// confirmFindKeywords; the closing button and Escape finish it with nothing.
DialogLayer *buildFindKeywordsDialog(QWidget *context, FindKeywordsDialogOptions options,
                                     ReactiveValue<AppSettings> *settings);

// Confirming: without a smart AI connection the no-AI question first (dismissed: the dialog
// stays; "Open AI settings": the settings open above it and it stays); then the dialog
// finishes with the choice.
QCoro::Task<void> confirmFindKeywords(QPointer<DialogLayer> layer, QPointer<FindKeywordsDialogBody> body);

// Shows the dialog over the settings of the root above the context; the choice, or none when
// it was closed without one.
QCoro::Task<std::optional<FindKeywordsChoice>> showFindKeywordsDialog(QWidget *context,
                                                                      FindKeywordsDialogOptions options);

} // namespace quorvel

Q_DECLARE_METATYPE(quorvel::FindKeywordsChoice)
