/*
 * Centres an empty state in the tab, with a button that opens the settings at their AI section.
 * The button is made first because the state takes it as an argument.
 */
#include "app/ui/drafts/no_smart_ai_state.h"

#include "app/core/settings/settings_sections.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/adding/text_button.h"
#include "app/ui/marks/empty_states.h"
#include "app/ui/shell/settings_opener.h"

#include <QVBoxLayout>

namespace quorvel {

NoSmartAiState::NoSmartAiState(QWidget *parent) : QWidget(parent)
{
    const texts::Translations &texts = texts::currentTranslations();
    m_settings = new TextButton(texts.common().openSettings(), [this] { openSettingsAt(this, ESettingsSection::ai); });
    m_settings->setObjectName(QStringLiteral("draftsOpenAiSettings"));
    m_state = new EmptyState(AppIcon::sparkle, texts.drafts().noAiTitle(), texts.drafts().noAiNote(), m_settings, this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Equal stretches above and below keep the state in the vertical middle at any height of the
    // tab.
    column->addStretch(1);
    column->addWidget(m_state);
    column->addStretch(1);
}

} // namespace quorvel
