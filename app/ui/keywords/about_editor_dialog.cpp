/*
 * Builds the dialog around a plain text editor, waits for its result and writes the text to the
 * open item. Save finishes the layer with the editor's text and cancel with none, which resumes
 * the waiting coroutine. The item is read twice, once to fill the editor and once after the wait,
 * so the write starts from its present state.
 */
#include "app/ui/keywords/about_editor_dialog.h"

#include "app/core/settings/notice_service.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/pill_button.h"

#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace quorvel {

namespace {
constexpr int dialogWidth = 480;
constexpr int editorLines = 5;
} // namespace

DialogLayer *buildAboutEditorDialog(QWidget *context, const QString &about)
{
    const auto &texts = texts::currentTranslations();
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    auto *editor = new QPlainTextEdit;
    editor->setObjectName(QStringLiteral("aboutField"));
    editor->setPlaceholderText(texts.workspace().aboutHint());
    editor->setPlainText(about);
    // Five lines, at least and at most; a longer text scrolls.
    const QFontMetricsF metrics(editor->font());
    // Line spacing can be a fraction, so the sum is rounded up to keep the fifth line whole. With
    // a spacing of 16.5, a document margin of 4 and a frame of 1 it is 82.5 + 8 + 2, so 93.
    const int height = int(std::ceil(metrics.lineSpacing() * editorLines + 2 * editor->document()->documentMargin() +
                                     2 * editor->frameWidth()));
    editor->setFixedHeight(height);
    column->addWidget(editor);

    auto *dialog = new AppDialog(texts.workspace().aboutTitle(), body, dialogWidth);
    auto *layer = new DialogLayer(context, dialog);
    auto *cancel = new PillButton(texts.common().cancel(), [layer] { layer->finish(std::nullopt); });
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto *save = new PillButton(
        texts.common().save(), [layer, editor] { layer->finish(editor->toPlainText()); },
        PillButtonOptions{.selected = false, .filled = true, .padding = {12, 6, 12, 6}, .hint = {}});
    save->setObjectName(QStringLiteral("saveButton"));
    dialog->addAction(cancel);
    dialog->addAction(save);
    layer->relayout();
    return layer;
}

QCoro::Task<std::optional<QString>> showAboutEditorDialog(QWidget *context, QString about)
{
    if (!context)
        co_return std::nullopt;
    DialogLayer *layer = buildAboutEditorDialog(context, about);
    // Taken before the layer is shown, so the wait below goes through the result and not through
    // the layer pointer.
    const PendingResult<QVariant> result = layer->result();
    layer->show();
    // Found by the object name set in the builder; a name changed in one place only would leave
    // the editor without focus.
    if (auto *editor = layer->findChild<QPlainTextEdit *>(QStringLiteral("aboutField")))
        editor->setFocus(Qt::OtherFocusReason);
    const std::optional<QVariant> value = co_await result;
    if (!value)
        co_return std::nullopt;
    // An emptied editor gives an empty string here, which is a value to save and not a cancel.
    co_return value->toString();
}

QCoro::Task<void> editAppAbout(QWidget *context, AboutEditing editing)
{
    const std::optional<TrackedApp> open = editing.openApp ? editing.openApp() : std::nullopt;
    if (!open)
        co_return;
    const std::optional<QString> text = co_await showAboutEditorDialog(context, open->about);
    if (!text)
        co_return;
    // The item may have changed or closed while the dialog was open.
    const std::optional<TrackedApp> now = editing.openApp();
    if (!now || !editing.updateApp)
        co_return;
    // Only the description is replaced in the record just read, so other fields changed during the
    // wait are kept.
    TrackedApp changed = *now;
    changed.about = text->trimmed();
    try {
        co_await editing.updateApp(std::move(changed));
    } catch (const std::exception &error) {
        // Without a notice service the failure ends here, with no message.
        if (editing.notices)
            editing.notices->showErrorNotice(QString::fromUtf8(error.what()));
    }
}

} // namespace quorvel
