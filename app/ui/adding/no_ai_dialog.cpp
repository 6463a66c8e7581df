/*
 * Asks whether to go on without AI and turns the pressed button into an optional bool. The body
 * widget picks the text and decides whether going on is possible; the builder reads that decision
 * to add one or two buttons, each finishing the layer with its own answer. The coroutine builds
 * the layer, shows it and waits for that answer.
 */
#include "app/ui/adding/no_ai_dialog.h"

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/adding/find_options.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/pill_button.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {

// The text depends on hasSuggestions alone, the second button on either flag: with no suggestions
// but with idea modules, the text names the store as having no hints and going on is still
// offered.
NoAiDialog::NoAiDialog(EStore store, bool hasSuggestions, bool hasIdeaModules, QWidget *parent)
    : QWidget(parent)
    , m_goOn(hasSuggestions || hasIdeaModules)
{
    const auto &texts = texts::currentTranslations().keywords().noAi();
    m_text = hasSuggestions ? texts.body() : texts.noHints({storeDisplayName(store)});
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *label = toneLabel(m_text, LogicalFont(13), PaletteRole::textSecondary, this);
    label->setObjectName(QStringLiteral("noAiText"));
    label->setWordWrap(true);
    column->addWidget(label);
}

void NoAiDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        retintLabels(this);
    QWidget::changeEvent(event);
}

DialogLayer *buildNoAiDialog(QWidget *context, EStore store, bool hasSuggestions, bool hasIdeaModules)
{
    const auto &texts = texts::currentTranslations().keywords().noAi();
    auto *body = new NoAiDialog(store, hasSuggestions, hasIdeaModules);
    auto *dialog = new AppDialog(texts.title(), body, NoAiDialog::dialogWidth);
    auto *layer = new DialogLayer(context, dialog);
    // The body was created without a parent, so its labels are tinted again now that it has been
    // placed in a dialog over the context.
    retintLabels(body);
    auto *settings = new PillButton(texts.settings(), [layer] { layer->finish(false); });
    settings->setObjectName(QStringLiteral("openAiSettingsButton"));
    dialog->addAction(settings);
    if (body->offersGoingOn()) {
        auto *goOn = new PillButton(
            texts.goOn(), [layer] { layer->finish(true); },
            PillButtonOptions{.selected = false, .filled = true, .padding = {12, 6, 12, 6}, .hint = {}});
        goOn->setObjectName(QStringLiteral("findWithoutAiButton"));
        dialog->addAction(goOn);
    }
    // The buttons were added after the layer had received the dialog, so the layout is worked out
    // again with them in it.
    layer->relayout();
    return layer;
}

QCoro::Task<std::optional<bool>> showNoAiDialog(QWidget *context, EStore store, bool hintsAvailable,
                                                bool hasIdeaModules)
{
    if (!context)
        co_return std::nullopt;
    DialogLayer *layer = buildNoAiDialog(context, store, hintsAvailable, hasIdeaModules);
    // Taken before the layer is shown; after the wait only this result is read, not the layer
    // pointer.
    const PendingResult<QVariant> result = layer->result();
    layer->show();
    const std::optional<QVariant> value = co_await result;
    // A dismissal must stay apart from false, which means the settings button was pressed.
    if (!value)
        co_return std::nullopt;
    co_return value->toBool();
}

} // namespace quorvel
