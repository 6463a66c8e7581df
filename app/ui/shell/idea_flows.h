#pragma once
// The flows that make a new idea from the window: the idea dialog, the idea created and
// opened, then its first work (the keyword search and scan, with the AI naming and filing
// it where asked). A new idea from a tracked app starts the same flow from that app.
#include "app/core/records/domain_records.h"
#include "app/keywords/ideas/idea_making.h"
#include "app/ui/adding/idea_dialog.h"

#include <QCoroTask>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace quorvel {

class ShellController;

struct AddIdeaOptions
{
    QString about;
    // Copied into the idea's markets when the store stays the preset one.
    std::vector<TrackedKeyword> keywords;
    QStringList markets;
    QString category;
    QString name;
    std::optional<EStore> store;
    // Kept as the idea's rivals when the store stays the preset one.
    std::vector<AppCard> rivalCards;
    std::optional<IdeaBasedOn> sourceApp;
};

// What the first work asks of the AI for a new idea.
struct IdeaShapeAsk
{
    // The store's categories to choose from: asked when the idea has none.
    bool chooseCategory = false;
    // Asked when the user gave no name.
    bool nameIt = false;

    bool operator==(const IdeaShapeAsk &) const = default;
};

IdeaShapeAsk ideaShapeAskFor(const TrackedApp &idea, bool nameGiven);

// The steps of an idea's first work that other parts of the app provide; one left empty
// ends the flow at its step.
struct IdeaWorkSteps
{
    // Whether an AI serves smart work.
    std::function<bool()> aiReady;
    // Without AI: true goes on without it, false opens the AI settings, none ends.
    std::function<QCoro::Task<std::optional<bool>>(QWidget *context, EStore store)> askWithoutAi;
    std::function<void(QWidget *context)> openAiSettings;
    // Queues the keyword search and scan over the idea's markets, the shaping as asked.
    // Throws what the queue throws (full).
    std::function<void(const TrackedApp &idea, IdeaShapeAsk ask, std::optional<IdeaBasedOn> source)> queueWork;
};

// The steps as the root above the context provides them.
IdeaWorkSteps ideaWorkStepsOf(QWidget *context);

// The idea's stores and the starter markets, as the root above the context holds them.
struct IdeaMaking
{
    IdeaStores stores;
    QStringList starterMarkets;
};
std::optional<IdeaMaking> ideaMakingOf(QWidget *context);

// Creates the idea and makes it the open app; a failure is one error notice and none.
QCoro::Task<std::optional<TrackedApp>> createIdeaAndOpen(ShellController *shell, IdeaMaking making, IdeaDraft draft);

// The draft a dialog answer makes: a blank name becomes the about text's first words;
// the preset keywords and cards go only when the store stayed the preset one.
IdeaDraft ideaDraftOf(const IdeaDialogResult &result, const AddIdeaOptions &options);

// The no-AI question when no AI is set, then the first work.
QCoro::Task<void> startIdeaWork(QWidget *context, ShellController *shell, TrackedApp idea, bool nameGiven,
                                std::optional<IdeaBasedOn> sourceApp, IdeaWorkSteps steps);

// The idea dialog with the options, then the idea created, opened and set to work.
QCoro::Task<void> addAppFlow(QWidget *context, ShellController *shell, AddIdeaOptions options);
// The same with the dialog's services and the steps given (tests, other screens).
QCoro::Task<void> addAppFlow(QWidget *context, ShellController *shell, AddIdeaOptions options,
                             IdeaDialogServices services, IdeaWorkSteps steps);

// A new idea patterned on a tracked store app: its default market, name and store id.
QCoro::Task<void> newIdeaFromAppFlow(QWidget *context, ShellController *shell, TrackedApp app);

} // namespace quorvel
