/*
 * Asks whether a copy should replace the current data and waits for the answer as a coroutine. It
 * builds a body with the copy's counts and, if the copy has settings, a tick box, hands it to
 * askToConfirm, and turns the result into none, true or false.
 */
#include "app/ui/exchange/restore_confirm_dialog.h"

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/text_colour.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

#include <memory>

namespace quorvel {

namespace {

constexpr int dialogWidth = 460;

} // namespace

QCoro::Task<std::optional<bool>> askRestoreConfirmation(QWidget *context, RestoreQuestion question)
{
    // Without a widget to ask over, the answer is the same as a cancel, so the caller restores
    // nothing on it.
    if (!context)
        co_return std::nullopt;
    const texts::Translations &texts = texts::currentTranslations();
    const auto &data = texts.settings().data();
    auto *body = new QWidget;
    body->setFont(LogicalFont(13, 400).font()); // the children take it
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *summary = new QLabel(
        data.confirmBody({question.date, question.apps, question.ideas, question.keywords, question.answers}), body);
    summary->setObjectName(QStringLiteral("restoreSummary"));
    summary->setWordWrap(true);
    summary->setTextFormat(Qt::PlainText);
    column->addWidget(summary);
    // Starts ticked when the copy carries settings; the answer reads it when Replace is pressed.
    auto withSettings = std::make_shared<bool>(question.hasSettings);
    if (question.hasSettings) {
        auto *box = new QCheckBox(data.withSettings(), body);
        box->setObjectName(QStringLiteral("restoreSettings"));
        box->setChecked(true);
        // The lambda holds its own share of the flag, so the value can still be read after the
        // wait even if the box is gone by then.
        QObject::connect(box, &QCheckBox::toggled, body, [withSettings](bool on) { *withSettings = on; });
        column->addWidget(box);
        auto *note = new QLabel(data.withSettingsNote(), body);
        note->setObjectName(QStringLiteral("restoreSettingsNote"));
        note->setWordWrap(true);
        note->setTextFormat(Qt::PlainText);
        followTextColour(note, PaletteRole::muted);
        note->setContentsMargins(24, 0, 0, 0);
        column->addWidget(note);
    }
    ConfirmRequestLabels labels{data.confirmTitle(), data.replace(), texts.common().cancel(), dialogWidth};
    const bool confirmed = co_await askToConfirm(context, body, std::move(labels));
    if (!confirmed)
        co_return std::nullopt;
    // A copy without settings gives false here: the flag started false and no box was made to
    // change it.
    co_return *withSettings;
}

} // namespace quorvel
