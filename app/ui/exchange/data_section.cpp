/*
 * Offers the settings entries for saving a backup and restoring one, and runs both as coroutines.
 * Each flow asks for a path, awaits the backup use cases, and reports the outcome through a
 * notice. Exceptions are kept as exception_ptr and worded in one place, tellFailure. The screen
 * and the service container can go away during any wait, so the flows check them again after the
 * choosers return. A restore yields a new set of services, and its success is reported through
 * those and not through the old ones.
 */
#include "app/ui/exchange/data_section.h"

#include "app/ui/exchange/restore_confirm_dialog.h"

#include "app/core/db/local_database.h"
#include "app/core/services/service_container.h"
#include "app/core/services/service_rebuild.h"
#include "app/core/settings/notice_service.h"
#include "app/core/settings/settings_store.h"
#include "app/core/util/failures.h"
#include "app/core/exchange/backup_service.h"
#include "app/keywords/export/exchange_use_cases.h"
#include "app/core/tasks/cancel_token.h"
#include "app/core/util/worker_result.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/settings_page/file_chooser_service.h"
#include "app/ui/settings_page/settings_entry_row.h"

#include <QDir>

#include <atomic>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace quorvel {

namespace {

using Json = nlohmann::ordered_json;

// Gives a file dialog filter in Qt's form, the type's name followed by the pattern in brackets,
// such as "Name (*.ext)".
QString backupFilter(const texts::Translations &texts)
{
    return texts.settings().data().backupType() + QStringLiteral(" (*.") + QString::fromLatin1(backupExtension) +
        QLatin1Char(')');
}

// A missing table, a counts entry that is not an object, or a count that is not an integer all
// give 0, so an incomplete header still yields figures. The header itself must be a JSON object,
// since value() throws on other types.
qint64 countIn(const Json &header, const char *table)
{
    const Json counts = header.value("counts", Json::object());
    const Json count = counts.is_object() ? counts.value(table, Json(0)) : Json(0);
    return count.is_number_integer() ? count.get<qint64>() : 0;
}

// The stored ISO time is converted to local time and written in the user's locale. A missing or
// unreadable createdAt gives an invalid QDateTime, which QLocale renders as an empty string.
QString createdDate(const Json &header)
{
    const QDateTime created =
        QDateTime::fromString(QString::fromStdString(header.value("createdAt", std::string())), Qt::ISODateWithMs);
    return QLocale().toString(created.toLocalTime(), QLocale::ShortFormat);
}

QString troubleText(const texts::Translations &texts, EBackupTrouble trouble)
{
    const auto &data = texts.settings().data();
    switch (trouble) {
    case EBackupTrouble::notOurs:
        return data.notOurs();
    case EBackupTrouble::newer:
        return data.newer();
    case EBackupTrouble::broken:
        // Leaves the switch for the shared return below, which also covers any value outside the
        // enum.
        break;
    }
    return data.broken();
}

// Runs the failure's notice: a file trouble in its words, anything else as it says.
void tellFailure(NoticeService &notices, const texts::Translations &texts, std::exception_ptr failure)
{
    // Rethrowing recovers the exception's real type, so the handlers can choose the wording. The
    // general std::exception handler has to stay last, or it would catch the more specific types
    // derived from it.
    try {
        std::rethrow_exception(failure);
    } catch (const BackupFormatException &error) {
        notices.showErrorNotice(
            troubleText(texts, error.kind()) + QLatin1Char(' ') + texts.settings().data().unchanged(), true);
    } catch (const FileSystemError &error) {
        notices.showErrorNotice(
            error.path().isEmpty() ? error.message() : error.message() + QStringLiteral(": ") + error.path(), true);
    } catch (const ExportCancelled &) {
        // A stop requested by the user is no error, so it gets a plain notice.
        notices.showNotice(texts.settings().data().stopped());
    } catch (const std::exception &error) {
        notices.showErrorNotice(QString::fromUtf8(error.what()), true);
    }
}

// The dialog that says the copy is being saved, with the share done; its one button stops it.
DialogLayer *savingLayer(QWidget *context, const std::shared_ptr<CancelToken> &token,
                         const std::shared_ptr<std::atomic<int>> &percent)
{
    const auto &texts = texts::currentTranslations();
    const auto &data = texts.settings().data();
    auto *body = new QLabel(data.saving({qint64(0)}));
    body->setObjectName(QStringLiteral("backupSaving"));
    // The share is written by the database's thread; the label reads it here.
    auto *ticks = new QTimer(body);
    // The label is both the timer's parent and the context of the connection, so polling ends when
    // the label is destroyed. The lambda shares ownership of the counter, which stays valid even
    // if the save has already ended.
    QObject::connect(ticks, &QTimer::timeout, body, [body, percent] {
        body->setText(texts::currentTranslations().settings().data().saving({qint64(percent->load())}));
    });
    // Reads the share ten times a second, however often the writer updates it.
    ticks->start(100);
    auto *dialog = new AppDialog(data.backup(), body, 360);
    auto *layer = new DialogLayer(context, dialog);
    // The callback only requests the stop. saveBackup closes the dialog once the awaited work has
    // ended.
    auto *stop = new PillButton(texts.common().cancel(), [token] { token->cancel(); });
    stop->setObjectName(QStringLiteral("stopBackup"));
    dialog->addAction(stop);
    layer->relayout();
    return layer;
}

RestoreQuestion questionOf(const Json &header)
{
    RestoreQuestion question;
    question.date = createdDate(header);
    question.ideas = header.value("ideas", qint64(0));
    // The app table's count includes the ideas, so they are taken off: 12 rows with 3 ideas give 9
    // apps.
    question.apps = countIn(header, "d_b_app_items") - question.ideas;
    question.keywords = countIn(header, "d_b_keyword_items");
    question.answers = countIn(header, "d_b_snapshot_items");
    question.hasSettings = header.value("settings", false);
    return question;
}

QCoro::Task<void> restoreBackup(QPointer<QWidget> screen, ServiceContainer *services)
{
    const texts::Translations &texts = texts::currentTranslations();
    auto *files = services->find<FileChooserService>();
    auto *notices = services->find<NoticeService>();
    if (!files || !notices || !screen)
        co_return;
    // Held by shared pointer in the coroutine's frame, so the use cases stay alive across the
    // waits below.
    const std::shared_ptr<BackupUseCases> backups = services->make<BackupUseCases>();
    const std::optional<QString> path =
        co_await files->pickOpenFile(screen, texts.settings().data().restore(), backupFilter(texts));
    // An empty path means that no file was chosen. The screen is a QPointer and reads as null if
    // its widget was destroyed while the chooser was open.
    if (!path || !screen || services->isDisposed())
        co_return;
    // Holds a failure from either awaited step so that it can be told after its try block.
    std::exception_ptr failure;
    Json header;
    try {
        // The header is read before anything is replaced: an unreadable file ends the flow here,
        // and the confirmation can show what the backup holds.
        auto checking = (*backups->summary)(*path);
        header = co_await checking;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        tellFailure(*notices, texts, failure);
        co_return;
    }
    // The answer has three outcomes: no value ends the flow, while true or false says whether the
    // settings are restored as well.
    const std::optional<bool> withSettings = co_await askRestoreConfirmation(screen, questionOf(header));
    if (!withSettings || services->isDisposed())
        co_return;
    RestoreAndRebuildOutcome outcome;
    try {
        // The services are built anew over the restored data; the loading screen shows meanwhile.
        auto restoring = (*backups->restoreAndRebuild)(*path, *withSettings, texts.settings().data().restoring());
        outcome = co_await restoring;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        tellFailure(*notices, texts, failure);
        co_return;
    }
    // The date comes from the header read before the restore, so the file is not asked again.
    const QString restoredText = texts.settings().data().restored({createdDate(header)});
    // Adds up the left-out counts into one figure: entries of 2 and 3 give 5. The second notice
    // appears only when the sum is above 0.
    int leftOut = 0;
    for (auto it = outcome.restored.leftOut.cbegin(); it != outcome.restored.leftOut.cend(); ++it)
        leftOut += it.value();
    const QString leftOutText = leftOut > 0 ? texts.settings().data().leftOut({qint64(leftOut)}) : QString();
    // Told by the new services, once they are published and their screens show notices.
    if (NoticeService *fresh = outcome.services ? outcome.services->find<NoticeService>() : nullptr) {
        fresh->showSuccessNotice(restoredText, true);
        if (!leftOutText.isEmpty())
            fresh->showNotice(leftOutText, true);
    }
}

QWidget *actionButton(const QString &text, const QString &name, std::function<void()> action)
{
    auto *button = new PillButton(text, std::move(action));
    button->setObjectName(name);
    return button;
}

} // namespace

// The parameters are taken by value because a coroutine copies them into its frame; a reference
// could dangle after the first wait.
QCoro::Task<void> saveBackup(QPointer<QWidget> screen, ServiceContainer *services)
{
    const texts::Translations &texts = texts::currentTranslations();
    auto *files = services->find<FileChooserService>();
    auto *notices = services->find<NoticeService>();
    if (!files || !notices || !screen)
        co_return;
    // Asked after every wait: the session may end meanwhile, and its services with it.
    const std::shared_ptr<const bool> disposed = services->disposedFlag();
    const std::shared_ptr<BackupUseCases> backups = services->make<BackupUseCases>();
    const QString suggested = (*backups->suggestedPath)(QDate::currentDate());
    const std::optional<QString> path =
        co_await files->pickSaveFile(screen, texts.settings().data().backup(), suggested, backupFilter(texts));
    if (!path || !screen || *disposed)
        co_return;
    const auto token = std::make_shared<CancelToken>();
    // Shared by the save's progress callback, which writes it, and the dialog's timer, which reads
    // it. It is atomic because these can run on different threads.
    const auto percent = std::make_shared<std::atomic<int>>(0);
    // A QPointer, because the dialog can be destroyed during the save; the closing step then finds
    // null and is skipped.
    QPointer<DialogLayer> working = savingLayer(screen, token, percent);
    working->show();
    std::exception_ptr failure;
    try {
        auto saving = (*backups->save)(*path, token, [percent](int share) { percent->store(share); });
        const QString written = co_await saving;
        // The figures in the notice come from a summary of the written path, so a file that cannot
        // be summarised is reported as a failure, not as a saved copy.
        auto summing = (*backups->summary)(written);
        const Json header = co_await summing;
        // The notice service belongs to the container, so the pointer may be used only while the
        // container is not disposed.
        if (!*disposed)
            notices->showSuccessNotice(
                texts.settings().data().saved({countIn(header, "d_b_app_items") - header.value("ideas", qint64(0)),
                                               header.value("ideas", qint64(0)), countIn(header, "d_b_keyword_items"),
                                               countIn(header, "d_b_snapshot_items")}),
                true);
    } catch (...) {
        failure = std::current_exception();
    }
    // Closes the progress dialog after success, stop and failure alike, and before a failure is
    // told.
    if (working)
        working->finish(std::nullopt);
    if (failure && !*disposed)
        tellFailure(*notices, texts, failure);
}

SettingsSection dataSettingsSection(const SettingsPageContext &context)
{
    const texts::Translations &texts = *context.texts;
    const auto &data = texts.settings().data();
    ServiceContainer *services = context.services;
    // Tracked by QPointer because the buttons' callbacks run long after this function and may find
    // the screen gone.
    QPointer<QWidget> screen = context.screen;
    SettingsGroup group;
    group.foot = data.foot();
    group.entries.push_back(settingsEntryOf(
        QStringLiteral("data.backup"), data.backup(), data.backupNote(), [services, screen, text = data.save()] {
            return actionButton(text, QStringLiteral("saveBackup"), [services, screen] {
                // Checked when the button is pressed, since the container's state can change after
                // the page was built. The returned task is dropped on purpose: a QCoro task starts
                // at once and runs on without its handle.
                if (services && !services->isDisposed())
                    saveBackup(screen, services);
            });
        }));
    group.entries.push_back(settingsEntryOf(QStringLiteral("data.restore"), data.restore(), data.restoreNote(),
                                            [services, screen, text = data.restoreAction()] {
                                                return actionButton(text, QStringLiteral("restoreBackup"),
                                                                    [services, screen] {
                                                                        if (services && !services->isDisposed())
                                                                            restoreBackup(screen, services);
                                                                    });
                                            }));
    SettingsSection section;
    section.id = ESettingsSection::data;
    section.title = texts.settings().sections().data();
    section.icon = settingsSectionIconName(ESettingsSection::data);
    section.intro = texts.settings().intros().data();
    // The group is captured by value, so the section can be asked for its groups after this
    // function's locals are gone.
    section.groups = [group] { return std::vector<SettingsGroup>{group}; };
    return section;
}

} // namespace quorvel
