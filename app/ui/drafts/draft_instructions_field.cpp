/*
 * Stacks a label over a plain-text editor whose height is bounded in lines of its own font. The
 * editor keeps the text as typed; trimmedText() trims a copy.
 */
#include "app/ui/drafts/draft_instructions_field.h"

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/core/wrapped_label.h"

#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <cmath>

namespace quorvel {

namespace {
constexpr int textPixels = 13;
} // namespace

DraftInstructionsField::DraftInstructionsField(const QString &text, QWidget *parent)
    : QWidget(parent)
    , m_editor(new QPlainTextEdit)
{
    const auto &launch = texts::currentTranslations().drafts().launch();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *label = new WrappedLabel(12, 600, PaletteRole::textSecondary);
    // The label reads its text as markup, so the translation is escaped to show characters such as
    // < literally.
    label->setRichText(launch.notesLabel().toHtmlEscaped());
    label->setObjectName(QStringLiteral("instructionsLabel"));
    column->addWidget(label);

    m_editor->setObjectName(QStringLiteral("instructionsField"));
    QFont font = m_editor->font();
    font.setPixelSize(textPixels);
    m_editor->setFont(font);
    m_editor->setPlaceholderText(launch.notesHint());
    m_editor->setPlainText(text);
    // Tab moves the focus on instead of typing a tab into the text.
    m_editor->setTabChangesFocus(true);
    const QFontMetricsF metrics(font);
    // Margins and frame count at top and bottom. With a line spacing of 15.6 and 10 for these,
    // four lines need 72.4, rounded up to 73, and six need 103.6, so 104.
    const double frame = 2 * m_editor->document()->documentMargin() + 2 * m_editor->frameWidth();
    m_editor->setMinimumHeight(int(std::ceil(metrics.lineSpacing() * minimumLines + frame)));
    m_editor->setMaximumHeight(int(std::ceil(metrics.lineSpacing() * maximumLines + frame)));
    column->addWidget(m_editor);
}

QString DraftInstructionsField::trimmedText() const
{
    return m_editor->toPlainText().trimmed();
}

} // namespace quorvel
