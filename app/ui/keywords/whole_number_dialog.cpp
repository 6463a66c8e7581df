/*
 * Builds a dialog around one number field and hands the answer back through a coroutine.
 * validWholeNumber is the single judge of the text: it switches the confirm button on and off as
 * the user types and is asked again on confirm. The layer carries the result, a number or nothing,
 * to askWholeNumber, which waits for it.
 */
#include "app/ui/keywords/whole_number_dialog.h"

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/text_colour.h"
#include "app/ui/glass/text_field.h"

#include <QLabel>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace quorvel {

namespace {
constexpr int dialogWidth = 360;
constexpr int fieldGap = 14;
} // namespace

std::optional<int> validWholeNumber(const QString &fieldText, int least, int most)
{
    const QString trimmed = fieldText.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Only the digits 0 to 9 pass, because toLongLong alone would also take a sign. So "+5" and
    // "-5" give none, while "007" reads as 7.
    for (const QChar c : trimmed)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const qlonglong value = trimmed.toLongLong(&ok);
    // A run of digits too long for 64 bits clears ok. Past this check the value lies between two
    // ints, so the cast below loses nothing.
    if (!ok || value < least || value > most)
        return std::nullopt;
    return int(value);
}

DialogLayer *buildWholeNumberDialog(QWidget *context, const WholeNumberRequest &request)
{
    const auto &texts = texts::currentTranslations();
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(fieldGap);
    auto *explanation = new QLabel(request.text);
    explanation->setObjectName(QStringLiteral("explanation"));
    explanation->setWordWrap(true);
    // Plain text keeps any markup in the explanation from being interpreted.
    explanation->setTextFormat(Qt::PlainText);
    QFont font = explanation->font();
    font.setPixelSize(13);
    explanation->setFont(font);
    followTextColour(explanation, PaletteRole::textSecondary);
    column->addWidget(explanation);

    auto *field = new TextField;
    field->setObjectName(QStringLiteral("numberField"));
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field));
    // The length alone does not keep the bound: a greatest value of 100 allows three digits, so
    // 999 can still be typed and has to be refused by validWholeNumber.
    field->setMaxLength(int(QString::number(request.most).size()));
    field->setPlaceholderText(QString::number(request.least) + QStringLiteral("–") + QString::number(request.most));
    if (request.current)
        field->setText(QString::number(*request.current));
    column->addWidget(field);

    auto *dialog = new AppDialog(request.title, body, dialogWidth);
    auto *layer = new DialogLayer(context, dialog);
    auto *cancel = new PillButton(texts.common().cancel(), [layer] { layer->finish(std::nullopt); });
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // The bounds are copied for the lambdas, which run long after this function has returned and
    // the request reference may have ended.
    const int least = request.least;
    const int most = request.most;
    auto *confirm = new PillButton(
        texts.common().apply(),
        [layer, field, least, most] {
            if (const std::optional<int> number = validWholeNumber(field->text(), least, most))
                layer->finish(*number);
        },
        PillButtonOptions{.selected = false, .filled = true, .padding = {12, 6, 12, 6}, .hint = {}});
    confirm->setObjectName(QStringLiteral("confirmButton"));
    dialog->addAction(cancel);
    dialog->addAction(confirm);
    const auto follow = [confirm, field, least, most] {
        confirm->setEnabled(validWholeNumber(field->text(), least, most).has_value());
    };
    // The field was filled before the connection below exists, so the button's first state has to
    // be set by hand.
    follow();
    QObject::connect(field, &QLineEdit::textChanged, confirm, follow);
    // Enter confirms a valid number; otherwise nothing happens.
    QObject::connect(field, &QLineEdit::returnPressed, confirm, [confirm] { confirm->click(); });
    layer->relayout();
    return layer;
}

// The request is taken by value so that it lives in the coroutine's own frame across the wait.
QCoro::Task<std::optional<int>> askWholeNumber(QWidget *context, WholeNumberRequest request)
{
    if (!context)
        co_return std::nullopt;
    DialogLayer *layer = buildWholeNumberDialog(context, request);
    // The result is fetched before the wait, and after it only the answer is read, never the
    // layer.
    const PendingResult<QVariant> result = layer->result();
    layer->show();
    if (auto *field = layer->findChild<TextField *>(QStringLiteral("numberField")))
        field->setFocus(Qt::OtherFocusReason);
    const std::optional<QVariant> value = co_await result;
    if (!value)
        co_return std::nullopt;
    co_return value->toInt();
}

} // namespace quorvel
