#pragma once
// The dialog before a drafting run: the market (new variants), the goal (one more variant)
// and instructions for the AI, with a hint and the about editor when the AI would know
// too little of the app. Started, it gives a DraftLaunchResult; Cancel and Escape give none.
#include "app/core/records/domain_records.h"
#include "app/core/util/enums.h"
#include "app/keywords/drafts/draft_labels.h"
#include "app/keywords/drafts/draft_records.h"
#include "app/ui/keywords/about_editor_dialog.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <optional>

class QButtonGroup;
class QVBoxLayout;

namespace quorvel {

class DialogLayer;
class DraftInstructionsField;
class DraftsPageController;
class MarketChip;

enum class DraftLaunchKind { variants, more, description };

struct DraftLaunchResult
{
    std::optional<EDraftGoal> goal; // `more` only
    std::optional<QString> marketCode; // `variants` only
    QString instructions; // trimmed; may be empty
    bool operator==(const DraftLaunchResult &) const = default;
};

// Makes the drafting pages' standing notice shown at the top of both drafting dialogs;
// the page supplies it. Empty: no notice.
using DraftingNotice = std::function<QWidget *()>;

// The dialog's title for the kind; `more` has one title whatever the flag.
QString draftLaunchTitle(DraftLaunchKind kind, bool replacing);
// The draft's chosen variant is one the AI wrote and nobody edited since.
bool hasUneditedChosenVariant(const std::optional<ListingDraft> &draft);
// The open item gives the AI too little to go on: an idea without an about, or a store app
// without an about whose listing has no description either.
bool needsAboutHint(const std::optional<TrackedApp> &open, const std::optional<StoreListing> &listing);

// What the dialog shows, taken from the drafts page when it opens.
struct DraftLaunchInputs
{
    std::optional<TrackedApp> openApp;
    std::optional<ListingDraft> draft;
    std::optional<StoreListing> listing;
    // The open app's markets of the selected market's listing language, and that market.
    QStringList markets;
    QString selectedMarket;
    QString lastInstructions;
    std::map<QString, int> keywordCounts;
    DraftingNotice notice;
    AboutEditing aboutEditing;
};

// The dialog's body and state: goal, market and instructions survive rebuilds; only the
// hint block follows the open app.
class DraftLaunchDialog : public QWidget
{
    Q_OBJECT
public:
    static constexpr int dialogWidth = 500;

    DraftLaunchDialog(DraftLaunchInputs inputs, DraftLaunchKind kind, bool replacing, QWidget *parent = nullptr);

    DraftLaunchKind kind() const { return m_kind; }
    EDraftGoal goal() const { return m_goal; }
    QString chosenMarket() const { return m_market; }
    DraftInstructionsField *instructions() const { return m_instructions; }
    QList<MarketChip *> marketPills() const { return m_pills; }
    // The hint block; empty while no hint is needed.
    QWidget *aboutHint() const { return m_hint; }
    DraftLaunchResult result() const;

    void pickGoal(EDraftGoal goal);
    void pickMarket(const QString &code);
    // The open item changed: the hint block is built again.
    void setOpenApp(const std::optional<TrackedApp> &open);

private:
    void buildHint();

    DraftLaunchInputs m_inputs;
    DraftLaunchKind m_kind;
    bool m_replacing;
    EDraftGoal m_goal = EDraftGoal::reach;
    QString m_market;
    QWidget *m_hint;
    QVBoxLayout *m_hintColumn;
    QWidget *m_hintContent = nullptr;
    QList<MarketChip *> m_pills;
    QButtonGroup *m_goals = nullptr;
    DraftInstructionsField *m_instructions = nullptr;
};

// The dialog in its layer over the context's window, not yet shown.
DialogLayer *buildDraftLaunchDialog(QWidget *context, DraftLaunchInputs inputs, DraftLaunchKind kind, bool replacing);
// Shows the dialog with the instructions field focused; the result, or none.
QCoro::Task<std::optional<DraftLaunchResult>> showDraftLaunchDialog(QWidget *context, DraftLaunchInputs inputs,
                                                                    DraftLaunchKind kind, bool replacing);

// What the page gives the launch dialog besides its controller.
struct DraftLaunchWiring
{
    DraftingNotice notice;
    AboutEditing aboutEditing;
    // The app's keywords per market; a market without an entry counts 0.
    std::function<std::map<QString, int>()> keywordCounts;
};

// Opens the launch dialog for the page's open app; the hint block follows the open app
// while the dialog is open. None when cancelled or when the page is gone.
QCoro::Task<std::optional<DraftLaunchResult>> openDraftLaunch(QWidget *context, QPointer<DraftsPageController> page,
                                                              DraftLaunchKind kind, bool replacing,
                                                              DraftLaunchWiring wiring);

} // namespace quorvel

Q_DECLARE_METATYPE(quorvel::DraftLaunchResult)
