/*
 * Shows the sidebar's naming and confirming dialogs and passes the answers to the shell
 * controller. Each flow is a coroutine with the same order: check the arguments, guard the
 * controller with a QPointer, wait for the dialog, then check both the answer and the controller
 * before acting. Records are taken by value because they must survive the wait. After the dialog
 * closes, the flows no longer touch the context widget or the texts.
 */
#include "app/ui/shell/sidebar_dialogs.h"

#include "app/texts/translations.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/text_colour.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/shared/translation_provider.h"
#include "app/ui/shell/shell_controller.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace quorvel {

namespace {

constexpr int nameDialogWidth = 400;
// Titles keep a long name to about half the dialog's width.
constexpr int titleNameWidth = 200;

// The caption becomes the placeholder, so it shows only while the field is empty. The strings are
// taken by value, which keeps them in the coroutine's frame during the wait.
QCoro::Task<std::optional<QString>> askForName(QWidget *context, QString title, QString caption, QString confirm,
                                               QString initial = {})
{
    const texts::Translations &texts = texts::uiTextsOf(context);
    auto asking = askForText(context,
                             TextRequest{.title = std::move(title),
                                         .instructions = {},
                                         .text = std::move(initial),
                                         .placeholder = std::move(caption),
                                         .confirmLabel = std::move(confirm),
                                         .cancelLabel = texts.common().cancel(),
                                         .width = nameDialogWidth});
    co_return co_await asking;
}

} // namespace

// The label has no parent; the caller takes it over, as askToConfirm does by adding it to a
// layout.
QLabel *confirmBody(const QString &text)
{
    auto *label = new QLabel;
    label->setObjectName(QStringLiteral("confirmBody"));
    label->setWordWrap(true);
    // Rich text only for the line height; the text itself is escaped.
    label->setTextFormat(Qt::RichText);
    // Escaping turns `a<b` into `a&lt;b`, so a name or sentence with markup characters shows as
    // typed. The percent sign after 145 is followed by a quote, not a digit, so arg replaces just
    // the %1.
    label->setText(QStringLiteral("<div style=\"line-height:145%\">%1</div>").arg(text.toHtmlEscaped()));
    label->setFont(LogicalFont(13, 400).font());
    followTextColour(label, paletteTextSecondary);
    return label;
}

QString nameForTitle(const QString &name)
{
    // Line breaks become spaces first: "My\napp" gives "My app". The cut then goes by measured
    // width in this font, not by letter count, so a name of narrow letters keeps more of them than
    // one of wide letters.
    QString line = name;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QFontMetrics(LogicalFont(17, 600).font()).elidedText(line, Qt::ElideRight, titleNameWidth);
}

QCoro::Task<bool> askToConfirm(QWidget *context, ConfirmDialogRequest request)
{
    // Without a widget there is nothing to ask over, and the answer is the same as for Cancel.
    if (!context)
        co_return false;
    const texts::Translations &texts = texts::uiTextsOf(context);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(confirmBody(request.body));
    // A named value, not a braced list: GCC 12 mishandles temporaries passed to a coroutine.
    ConfirmRequestLabels labels{request.title, request.confirmLabel, texts.common().cancel(), request.width};
    // This is no recursion: the arguments select the other overload, which takes a body widget and
    // a set of labels.
    co_return co_await quorvel::askToConfirm(context, body, std::move(labels));
}

QCoro::Task<void> createFolderFlow(QWidget *context, ShellController *shell, std::optional<TrackedApp> app)
{
    if (!context || !shell)
        co_return;
    // The dialog can stay open for any length of time, and the controller may be destroyed
    // meanwhile. The QPointer then turns null, where the plain `shell` pointer would dangle.
    QPointer<ShellController> controller(shell);
    const texts::Translations &texts = texts::uiTextsOf(context);
    auto asking = askForName(context, texts.shell().newFolder(), texts.shell().folderName(), texts.common().create());
    const std::optional<QString> name = co_await asking;
    // This tests whether there is an answer, not whether it has letters: an empty string would
    // still count as a name and go to the controller.
    if (!name || !controller)
        co_return;
    auto creating = controller->createFolderWithApp(*name, std::move(app));
    co_await creating;
}

QCoro::Task<void> renameFolderFlow(QWidget *context, ShellController *shell, FolderRecord folder)
{
    if (!context || !shell)
        co_return;
    QPointer<ShellController> controller(shell);
    const texts::Translations &texts = texts::uiTextsOf(context);
    // The dialog starts with a copy of the present name, so the record is still whole when it is
    // moved to the controller below. An unchanged name is passed on like any other.
    auto asking = askForName(context, texts.shell().renameFolderTitle(), texts.shell().folderName(),
                             texts.common().save(), folder.name);
    const std::optional<QString> name = co_await asking;
    if (!name || !controller)
        co_return;
    auto renaming = controller->renameFolder(std::move(folder), *name);
    co_await renaming;
}

QCoro::Task<void> deleteFolderFlow(QWidget *context, ShellController *shell, FolderRecord folder)
{
    if (!context || !shell)
        co_return;
    QPointer<ShellController> controller(shell);
    const texts::Translations &texts = texts::uiTextsOf(context);
    // The title carries the shortened name, while the controller gets the full record.
    auto asking = askToConfirm(context,
                               {.title = texts.shell().deleteFolderTitle({.name = nameForTitle(folder.name)}),
                                .body = texts.shell().deleteFolderBody(),
                                .confirmLabel = texts.common().delete_(),
                                .width = 420});
    const bool confirmed = co_await asking;
    if (!confirmed || !controller)
        co_return;
    auto deleting = controller->deleteFolder(std::move(folder));
    co_await deleting;
}

QCoro::Task<void> renameIdeaFlow(QWidget *context, ShellController *shell, TrackedApp idea)
{
    // An app of another kind ends the flow before any dialog is shown.
    if (!context || !shell || idea.kind != EAppKind::idea)
        co_return;
    QPointer<ShellController> controller(shell);
    const texts::Translations &texts = texts::uiTextsOf(context);
    auto asking =
        askForName(context, texts.ideas().renameTitle(), texts.ideas().name(), texts.common().save(), idea.name);
    const std::optional<QString> name = co_await asking;
    if (!name || !controller)
        co_return;
    auto renaming = controller->renameIdea(std::move(idea), *name);
    co_await renaming;
}

QCoro::Task<void> removeAppFlow(QWidget *context, ShellController *shell, TrackedApp app)
{
    if (!context || !shell)
        co_return;
    QPointer<ShellController> controller(shell);
    const texts::Translations &texts = texts::uiTextsOf(context);
    auto asking = askToConfirm(context,
                               {.title = texts.shell().removeTitle({.name = nameForTitle(app.name)}),
                                .body = texts.shell().removeBody(),
                                .confirmLabel = texts.common().remove(),
                                .width = 420});
    const bool confirmed = co_await asking;
    if (!confirmed || !controller)
        co_return;
    // There is no check of the kind here, so ideas are removed through this flow too.
    auto removing = controller->removeApp(std::move(app));
    co_await removing;
}

} // namespace quorvel
