/*
 * Asks for a note on one or several keywords and hands the typed text to the awaiting caller. The
 * builder wires both buttons to finish the layer, and the coroutine shows it and waits for that
 * result. No value means cancelled, while an empty string is a confirmed empty note.
 */
#include "app/ui/keywords/keyword_note_dialog.h"

#include "app/sources/markets/market_names.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/glass/text_field.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {

DialogLayer *buildKeywordNoteDialog(QWidget *context, const std::vector<DBKeywordItem> &keywords)
{
    const auto &texts = texts::currentTranslations();
    const auto &hide = texts.keywords().hide();
    // front() is read only under this flag, so the builder never touches the first item of an
    // empty list.
    const bool single = keywords.size() == 1;

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    auto *explanation =
        new QLabel(single ? hide.body({countryDisplayName(keywords.front().marketCode)}) : hide.bodyMany());
    explanation->setObjectName(QStringLiteral("explanation"));
    explanation->setWordWrap(true);
    explanation->setTextFormat(Qt::PlainText);
    column->addWidget(explanation);
    auto *field = new TextField;
    field->setObjectName(QStringLiteral("noteField"));
    field->setPlaceholderText(single ? hide.noteHint() : hide.noteHintMany());
    // Several keywords may hold different notes, so their shared field starts empty.
    if (single)
        field->setText(keywords.front().note);
    column->addWidget(field);

    const QString title = single ? hide.title({keywords.front().phrase}) : hide.titleMany({qint64(keywords.size())});
    auto *dialog = new AppDialog(title, body, 440);
    auto *layer = new DialogLayer(context, dialog);
    auto *cancel = new PillButton(texts.common().cancel(), [layer] { layer->finish(std::nullopt); });
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto *confirm = new PillButton(
        hide.confirm(), [layer, field] { layer->finish(field->text()); },
        PillButtonOptions{.selected = false, .filled = true, .padding = {12, 6, 12, 6}, .hint = {}});
    confirm->setObjectName(QStringLiteral("confirmButton"));
    dialog->addAction(cancel);
    dialog->addAction(confirm);
    // Enter gives the text as typed; an empty note is a sound answer here.
    QObject::connect(field, &QLineEdit::returnPressed, confirm, [confirm] { confirm->click(); });
    layer->relayout();
    return layer;
}

// The list is taken by value, so the coroutine keeps its own copy.
QCoro::Task<std::optional<QString>> showKeywordNoteDialog(QWidget *context, std::vector<DBKeywordItem> keywords)
{
    if (keywords.empty())
        co_return std::nullopt;
    DialogLayer *layer = buildKeywordNoteDialog(context, keywords);
    // Taken before the layer is shown and held here, so nothing after the wait reaches through the
    // layer pointer.
    const PendingResult<QVariant> result = layer->result();
    layer->show();
    if (auto *field = layer->findChild<TextField *>(QStringLiteral("noteField")))
        field->setFocus(Qt::OtherFocusReason);
    const std::optional<QVariant> value = co_await result;
    if (!value)
        co_return std::nullopt;
    co_return value->toString();
}

} // namespace quorvel
