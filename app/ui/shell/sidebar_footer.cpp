#include "app/ui/shell/sidebar_footer.h"

#include "app/texts/translations.h"
#include "app/ui/controls/square_icon_button.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/shared/translation_provider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {

SidebarFooter::SidebarFooter(ShellController *shell, std::function<void()> openSettings, QWidget *parent)
    : QWidget(parent)
    , m_tasks(new SidebarTasksEntry(shell, this))
{
    setObjectName(QStringLiteral("sidebarFooter"));
    const texts::Translations &texts = texts::uiTextsOf(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 12);
    layout->setSpacing(2);
    layout->addWidget(m_tasks);

    auto *settingsRow = new QWidget(this);
    auto *row = new QHBoxLayout(settingsRow);
    row->setContentsMargins(0, 0, 0, 0);
    auto *settings = new SquareIconButton(AppIcon::settings, texts.shell().settings(), std::move(openSettings), 32);
    settings->setObjectName(QStringLiteral("settingsRow"));
    m_settings = settings;
    row->addWidget(settings);
    auto *label = new QLabel(settingsRow);
    label->setTextFormat(Qt::PlainText);
    label->setText(texts.shell().settings());
    QFont font(appFontFamily);
    font.setPixelSize(13);
    font.setWeight(QFont::Medium);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, paletteText(this));
    label->setPalette(palette);
    row->addWidget(label, 1);
    layout->addWidget(settingsRow);
}

} // namespace quorvel
