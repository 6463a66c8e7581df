/*
 * Shows the export dialog for chosen draft variants and carries out its actions: copying the text,
 * writing a metadata folder or saving a table. DraftsExportBody draws the plan, keeps the user's
 * picks where a group has several options, and emits a signal per action. openDraftsExportDialog
 * connects those signals to free coroutines that resolve the picks, ask for a destination, mark
 * the body busy and hand the write to a worker. finishWriting then closes the dialog or makes the
 * body usable again. The page, layer and body are held by QPointer, as each can vanish during a
 * wait.
 */
#include "app/ui/exchange/drafts_export_dialog.h"

#include "app/core/exchange/export_writing.h"
#include "app/core/services/service_container.h"
#include "app/core/settings/notice_service.h"
#include "app/core/tasks/cancel_token.h"
#include "app/core/util/failures.h"
#include "app/core/util/operation_error.h"
#include "app/keywords/drafts/chosen_export_files.h"
#include "app/keywords/drafts/draft_labels.h"
#include "app/sources/markets/market_names.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/desktop_opener.h"
#include "app/ui/core/text_colour.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/settings_page/file_chooser_service.h"

#include <QButtonGroup>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QVBoxLayout>

#include <functional>

namespace quorvel {

namespace {

const texts::DraftsExportDialogTexts &dialogTexts()
{
    return texts::currentTranslations().drafts().exportDialog();
}

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(LogicalFont(13, 600).font());
    return label;
}

QLabel *line(const QString &text, const QString &name, QWidget *parent, bool muted = false)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (muted) {
        // The palette function is passed, not a colour, so the label can look up the colour again.
        followTextColour(label, paletteMuted);
    }
    return label;
}

QString countriesText(const QStringList &markets)
{
    QStringList names;
    for (const QString &market : markets)
        names << countryDisplayName(market);
    return names.join(QStringLiteral(", "));
}

// Proposes a file in the user's home folder, named by the current translation: "name.xlsx" for
// xlsx and "name.csv" for any other format.
QString suggestedTablePath(EExportFormat format)
{
    const QString extension = format == EExportFormat::xlsx ? QStringLiteral("xlsx") : QStringLiteral("csv");
    return QDir::home().filePath(dialogTexts().fileName() + QLatin1Char('.') + extension);
}

QString tableFilter(EExportFormat format)
{
    return format == EExportFormat::xlsx ? QStringLiteral("XLSX (*.xlsx)") : QStringLiteral("CSV (*.csv)");
}

// Gives "message: path", or the message alone when the error carries no path, so no colon is left
// hanging.
QString fileFailureText(const FileSystemError &error)
{
    return error.path().isEmpty() ? error.message() : error.message() + QStringLiteral(": ") + error.path();
}

// The picks resolved, or none after a long plain notice with the reason.
std::optional<std::vector<ExportPair>> resolvedOrShown(const DraftsExportBody &body, NoticeService *notices)
{
    // Only an OperationError counts as an answer for the user; other exceptions pass through to
    // the caller.
    try {
        return resolveExportPicks(body.plan().groups, body.picks());
    } catch (const OperationError &error) {
        if (notices)
            notices->showNotice(error.message(), true);
    }
    return std::nullopt;
}

} // namespace

DraftsExportServices draftsExportServicesOf(ServiceContainer &services)
{
    // Either service may be null if it is not found. openDraftsExportDialog requires the notices,
    // while the file chooser is checked when an action needs it.
    return {services.find<NoticeService>(), services.find<FileChooserService>(),
            [](const QString &text) { return copyToClipboard(text); }};
}

DraftsExportBody::DraftsExportBody(ChosenExportPlan plan, QWidget *parent) : QWidget(parent), m_plan(std::move(plan))
{
    // Set on the body so that child widgets without a font of their own inherit it.
    setFont(LogicalFont(13, 400).font());
    const auto &texts = dialogTexts();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    if (m_plan.groups.empty())
        column->addWidget(line(texts.nothing(), QStringLiteral("nothingLine"), this));
    for (size_t g = 0; g < m_plan.groups.size(); ++g) {
        const LocalizationGroup &group = m_plan.groups[g];
        // A group with fewer than two options leaves nothing to decide, so it gets no radio
        // buttons and no entry in m_pickButtons.
        if (group.options.size() < 2)
            continue;
        column->addWidget(heading(exportGroupHeading(group), this));
        column->addWidget(line(texts.conflict(), QStringLiteral("conflictNote"), this, true));
        // Each group needs its own QButtonGroup. Radio buttons with the same parent are otherwise
        // mutually exclusive, and a choice in one group would clear the choice in another.
        auto *buttons = new QButtonGroup(this);
        m_pickButtons[int(g)] = buttons;
        for (size_t o = 0; o < group.options.size(); ++o) {
            const ChosenVariantOption &option = group.options[o];
            auto *button = new QRadioButton(texts.option({.locale = countriesText(option.markets),
                                                          .variant = draftGoalLabel(option.variant.goal, m_plan.isIdea),
                                                          .name = option.variant.name}),
                                            this);
            // The name holds both positions: the first option of the second group is "pick_1_0".
            button->setObjectName(QStringLiteral("pick_%1_%2").arg(g).arg(o));
            // The option's position serves as the button's id, which is what idClicked delivers
            // and what setGroupPick looks up.
            buttons->addButton(button, int(o));
            column->addWidget(button);
        }
        // idClicked comes from clicks and not from setChecked, so setGroupPick can check a button
        // without calling itself again. g is captured by value because the loop variable is gone
        // by then.
        connect(buttons, &QButtonGroup::idClicked, this, [this, g](int o) { setGroupPick(int(g), o); });
    }

    // Markets are gathered by listing key first, so those that share a key are named together on
    // one line.
    for (const auto &[key, markets] : groupMarketsByListingKey(m_plan.unchosen))
        column->addWidget(
            line(texts.unchosen({.locale = countriesText(markets)}), QStringLiteral("unchosenLine"), this, true));
    // One line per set of violations: its findings are joined by "; " and its markets listed by
    // name.
    for (const auto &[violations, markets] : m_plan.refused) {
        QStringList errors;
        for (const ListingFinding &finding : violations)
            errors << findingText(finding, m_plan.store);
        column->addWidget(
            line(texts.refused({.locale = countriesText(markets), .error = errors.join(QStringLiteral("; "))}),
                 QStringLiteral("refusedLine"), this, true));
    }
    for (const QString &market : m_plan.unplaced)
        column->addWidget(
            line(texts.unplaced({.locale = countryDisplayName(market)}), QStringLiteral("unplacedLine"), this, true));

    const bool any = !m_plan.groups.empty();
    // Adds a left-aligned button in a row of its own and records it in m_actions, which is how
    // setBusy reaches it later.
    auto addAction = [this, column](const QString &text, const QString &name, std::function<void()> action) {
        auto *button = new PillButton(text, std::move(action), {}, this);
        button->setObjectName(name);
        m_actions << button;
        auto *row = new QHBoxLayout;
        row->addWidget(button);
        row->addStretch();
        column->addLayout(row);
        return button;
    };
    addAction(texts.copyText(), QStringLiteral("copyText"), [this] { Q_EMIT copyRequested(); });

    column->addWidget(heading(texts.files(), this));
    if (hasMetadataFolder(m_plan.store)) {
        addAction(texts.fastlane(), QStringLiteral("fastlane"), [this] { Q_EMIT folderRequested(); });
        column->addWidget(line(texts.fastlaneNote(), QStringLiteral("fastlaneNote"), this, true));
    } else {
        column->addWidget(line(texts.noFastlane(), QStringLiteral("noFastlane"), this, true));
    }
    auto *tables = new QHBoxLayout;
    for (const EExportFormat format : {EExportFormat::xlsx, EExportFormat::csv}) {
        // The format is captured by value, so each of the two buttons keeps its own after the loop
        // has moved on.
        auto *button = new PillButton(
            format == EExportFormat::xlsx ? texts.xlsx() : texts.csv(),
            [this, format] { Q_EMIT tableRequested(format); }, {}, this);
        button->setObjectName(format == EExportFormat::xlsx ? QStringLiteral("tableXlsx") : QStringLiteral("tableCsv"));
        m_actions << button;
        tables->addWidget(button);
    }
    tables->addStretch();
    column->addLayout(tables);
    column->addWidget(line(texts.tableNote(), QStringLiteral("tableNote"), this, true));
    column->addStretch();
    // Without groups there is nothing to export, so all the actions start disabled. std::as_const
    // keeps the loop from detaching the shared Qt list.
    for (PillButton *button : std::as_const(m_actions))
        button->setEnabled(any);
}

// Stores the pick by group position and mirrors it in the buttons, so it works both for a click
// and for a call from code. With group 1 and position 0, m_picks[1] becomes 0 and the first button
// of that group is checked.
void DraftsExportBody::setGroupPick(int group, int variantPosition)
{
    m_picks[group] = variantPosition;
    const auto buttons = m_pickButtons.find(group);
    // Groups that need no choice have no buttons; their pick is recorded all the same.
    if (buttons == m_pickButtons.end())
        return;
    if (QAbstractButton *button = buttons->second->button(variantPosition))
        button->setChecked(true);
    update();
}

void DraftsExportBody::setBusy(bool busy)
{
    // The end of a write must not enable the actions of an empty plan, so the groups are checked
    // here again. The radio buttons are left as they are.
    for (PillButton *button : std::as_const(m_actions))
        button->setEnabled(!busy && !m_plan.groups.empty());
}

QCoro::Task<std::optional<QString>> pickExportFolder(QWidget *context, FileChooserService *files)
{
    // Without a chooser the result is the same as for a cancelled choice, so callers handle both
    // with one check.
    if (!files)
        co_return std::nullopt;
    co_return co_await files->pickFolder(context, dialogTexts().fastlanePick());
}

bool copyChosenVariants(const DraftsExportBody &body, const DraftsExportServices &services)
{
    QString text;
    try {
        // The text is built before the clipboard is touched, so picks that cannot be resolved
        // leave its content alone.
        text = chosenVariantsText(body.plan().groups, body.picks());
    } catch (const OperationError &error) {
        if (services.notices)
            services.notices->showNotice(error.message(), true);
        return false;
    }
    // An empty copyText is tested first, because calling an empty std::function throws; it then
    // counts as a failed copy.
    const bool copied = services.copyText && services.copyText(text);
    if (services.notices) {
        if (copied)
            services.notices->showNotice(texts::currentTranslations().drafts().copied());
        else
            services.notices->showErrorNotice(texts::currentTranslations().common().copyFailed());
    }
    // The result says that the text could be built, and the caller closes the dialog on it.
    // Whether the clipboard took the text is told by the notice alone.
    return true;
}

namespace {

// Waits for a write the dialog started (its body already busy): on success the notice and
// the dialog closed; a stop says nothing; a failure its notice, and the body usable again.
template <typename Result>
QCoro::Task<void> finishWriting(QPointer<QWidget> host, QPointer<DialogLayer> layer, QPointer<DraftsExportBody> body,
                                NoticeService *notices, QCoro::Task<Result> writing,
                                std::function<QString(const Result &)> successText)
{
    try {
        // A QCoro task can be moved but not copied, so it is handed over to the await.
        const Result result = co_await std::move(writing);
        // If the page has gone, nobody is left to tell and the notice pointer is not used. The
        // failure handlers below make the same check.
        if (!host)
            co_return;
        notices->showSuccessNotice(successText(result), true);
        // The layer may already be closed although the page still stands; the notice is shown in
        // either case.
        if (layer)
            layer->finish(std::nullopt);
        co_return;
    } catch (const ExportCancelled &) {
    } catch (const FileSystemError &error) {
        if (host)
            notices->showErrorNotice(fileFailureText(error), true);
    } catch (const std::exception &error) {
        if (host)
            notices->showErrorNotice(QString::fromUtf8(error.what()), true);
    }
    // Reached after a stop or a failure, since success returns above. A body that was destroyed
    // meanwhile is skipped.
    if (body)
        body->setBusy(false);
}

// Writes the metadata folder of the picks and closes the dialog once it was written.
QCoro::Task<void> writeFolder(QPointer<QWidget> host, QPointer<DialogLayer> layer, QPointer<DraftsExportBody> body,
                              DraftsExportServices services, std::shared_ptr<CancelToken> token)
{
    // The body can be dereferenced here without a check: a QCoro task runs at once up to its first
    // wait, and the call comes from the body's own signal.
    const std::optional<std::vector<ExportPair>> pairs = resolvedOrShown(*body, services.notices);
    if (!pairs)
        co_return;
    // The file contents are prepared before the folder is asked for, so a plan that cannot be
    // written is reported without opening the chooser.
    std::vector<TextFile> files;
    try {
        files = metadataFolderFiles(body->plan().store, *pairs);
    } catch (const OperationError &error) {
        services.notices->showErrorNotice(error.message(), true);
        co_return;
    }
    const std::optional<QString> folder = co_await pickExportFolder(host, services.files);
    // The chooser is a wait during which the dialog or page may close, so all three are checked
    // before anything is written.
    if (!folder || !host || !body)
        co_return;
    // Disables the actions before the write begins, so a second one cannot be started from the
    // same dialog. finishWriting lifts this again if the write does not succeed.
    body->setBusy(true);
    // Named first: temporaries inside a co_await expression are not safe with every compiler.
    const QString folderPath = *folder;
    QCoro::Task<int> writing = writeTextFilesOnWorker(folderPath, std::move(files), token);
    // Spelled out as a std::function because finishWriting deduces Result from this argument too,
    // and that fails for a bare lambda. The folder path is copied in, as the text is made after
    // the write.
    std::function<QString(const int &)> written = [folderPath](int count) {
        return dialogTexts().written({.count = qint64(count), .folder = folderPath});
    };
    co_await finishWriting(host, layer, body, services.notices, std::move(writing), std::move(written));
}

// Saves the table of the picks and closes the dialog once it was saved.
QCoro::Task<void> writeTable(QPointer<QWidget> host, QPointer<DialogLayer> layer, QPointer<DraftsExportBody> body,
                             DraftsExportServices services, EExportFormat format, std::shared_ptr<CancelToken> token)
{
    const std::optional<std::vector<ExportPair>> pairs = resolvedOrShown(*body, services.notices);
    // A null chooser ends the action here without a notice.
    if (!pairs || !services.files)
        co_return;
    // The table is built before the chooser opens, so it holds the picks as they were when the
    // button was pressed. An xlsx file gets the workbook form and a csv file the machine form.
    SheetTable table = draftExportTable(
        body->plan(), *pairs, format == EExportFormat::xlsx ? ExportTableForm::workbook : ExportTableForm::machine);
    const std::optional<QString> path = co_await services.files->pickSaveFile(
        host, dialogTexts().title(), suggestedTablePath(format), tableFilter(format));
    if (!path || !host || !body)
        co_return;
    body->setBusy(true);
    // The table is moved to the worker and must not be used here afterwards.
    QCoro::Task<QString> writing = writeTableOnWorker(std::move(table), format, *path, token);
    std::function<QString(const QString &)> saved = [](const QString &written) {
        return dialogTexts().saved({.path = written});
    };
    // Result is QString here, the path the worker returns, and the success notice names that path
    // rather than the one requested.
    co_await finishWriting(host, layer, body, services.notices, std::move(writing), std::move(saved));
}

} // namespace

QCoro::Task<void> openDraftsExportDialog(QWidget *host, ChosenExportPlan plan, DraftsExportServices services)
{
    // Notices are required because the write coroutines use the pointer without testing it;
    // without them no dialog opens.
    if (!host || !services.notices)
        co_return;
    const auto &texts = texts::currentTranslations();
    auto *body = new DraftsExportBody(std::move(plan));
    body->setObjectName(QStringLiteral("draftsExportBody"));
    auto *dialog = new AppDialog(dialogTexts().title(), body, 560, 680);
    auto *layer = new DialogLayer(host, dialog);
    // The raw layer pointer is enough here, as the button is an action of the dialog which that
    // layer shows.
    auto *close = new PillButton(texts.common().close(), [layer] { layer->finish(std::nullopt); });
    close->setObjectName(QStringLiteral("closeButton"));
    dialog->addAction(close);
    layer->relayout();

    // A closed dialog or page stops the write it started; the written files stay whole.
    const auto token = std::make_shared<CancelToken>();
    QObject::connect(layer, &QObject::destroyed, [token] { token->cancel(); });
    QPointer<QWidget> shownHost = host;
    QPointer<DraftsExportBody> shownBody = body;
    QPointer<DialogLayer> shownLayer = layer;
    // The dialog belongs to its page: it goes when the page goes, a turn later, once the
    // page is wholly gone (closing moves the focus, and not onto a page half destroyed).
    QObject::connect(
        host, &QObject::destroyed, layer,
        [shownLayer] {
            if (shownLayer)
                shownLayer->finish(std::nullopt);
        },
        Qt::QueuedConnection);
    // The layer is the context object, so the connection ends with it. The lambda copies the
    // services, as it runs after this setup has finished.
    QObject::connect(body, &DraftsExportBody::copyRequested, layer, [=] {
        if (copyChosenVariants(*shownBody, services) && shownLayer)
            shownLayer->finish(std::nullopt);
    });
    // The writes are coroutines of their own that hold copies: they may outlive the
    // dialog and the connection that started them.
    QObject::connect(body, &DraftsExportBody::folderRequested, layer,
                     [=] { writeFolder(shownHost, shownLayer, shownBody, services, token); });
    QObject::connect(body, &DraftsExportBody::tableRequested, layer, [=](EExportFormat format) {
        writeTable(shownHost, shownLayer, shownBody, services, format, token);
    });

    // The result is taken before the layer is shown and kept in the coroutine's frame, so the wait
    // does not go back to the layer pointer.
    const PendingResult<QVariant> result = layer->result();
    layer->show();
    // Ends when the dialog is finished, by the close button, by a completed action or by the loss
    // of its page. A write still winding down is not awaited here.
    co_await result;
}

} // namespace quorvel
