#include "app/ui/shell/settings_opener.h"

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/theme_scope.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

SettingsPageMaker &settingsPageMaker()
{
    static SettingsPageMaker maker;
    return maker;
}

QString settingsSectionTitle(ESettingsSection section)
{
    const auto &sections = texts::currentTranslations().settings().sections();
    switch (section) {
    case ESettingsSection::general:
        return sections.general();
    case ESettingsSection::scans:
        return sections.scans();
    case ESettingsSection::keywords:
        return sections.keywords();
    case ESettingsSection::sources:
        return sections.sources();
    case ESettingsSection::numbers:
        return sections.numbers();
    case ESettingsSection::ai:
        return sections.ai();
    case ESettingsSection::agents:
        return sections.agents();
    case ESettingsSection::data:
        return sections.data();
    case ESettingsSection::development:
        return sections.development();
    }
    return {};
}

namespace {

QLabel *pageLabel(const QString &text, const LogicalFont &font, const QColor &colour, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font.font());
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, colour);
    label->setPalette(colours);
    return label;
}

} // namespace

QWidget *makeSettingsPagePlaceholder(std::optional<ESettingsSection> section, SettingsPageLayer *layer)
{
    const auto &texts = texts::currentTranslations();
    auto *page = new QWidget(layer);
    page->setObjectName(QStringLiteral("settingsPagePlaceholder"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(32, 28, 32, 28);
    column->setSpacing(8);
    auto *top = new QHBoxLayout();
    top->addWidget(pageLabel(texts.shell().settings(), LogicalFont(20, 600), paletteText(layer), page));
    top->addStretch();
    auto *close = new PillButton(texts.common().close(), [layer] { layer->close(); });
    close->setObjectName(QStringLiteral("closeSettingsButton"));
    top->addWidget(close);
    column->addLayout(top);
    auto *name = pageLabel(settingsSectionTitle(section.value_or(ESettingsSection::general)), LogicalFont(15, 500),
                           paletteTextSecondary(layer), page);
    name->setObjectName(QStringLiteral("settingsSectionName"));
    column->addWidget(name);
    auto *later = pageLabel(texts.shell().settingsLater(), LogicalFont(13), paletteMuted(layer), page);
    later->setObjectName(QStringLiteral("settingsPageLater"));
    column->addWidget(later);
    column->addStretch();
    return page;
}

SettingsPageLayer::SettingsPageLayer(QWidget *opener, std::optional<ESettingsSection> section)
    : OverlayLayer(opener, Kind::modal)
    , m_section(section)
{
    setObjectName(QStringLiteral("settingsPage"));
    const SettingsPageMaker &maker = settingsPageMaker();
    m_page = maker ? maker(section, this) : makeSettingsPagePlaceholder(section, this);
    auto *fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(m_page);
}

void SettingsPageLayer::paintEvent(QPaintEvent *)
{
    // Opaque: the page hides the dialogs beneath until it closes.
    QPainter painter(this);
    painter.fillRect(rect(), paletteBackground(this));
}

void SettingsPageLayer::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    OverlayLayer::keyPressEvent(event);
}

SettingsPageLayer *openSettingsAt(QWidget *context, std::optional<ESettingsSection> section)
{
    if (!context)
        return nullptr;
    auto *layer = new SettingsPageLayer(context, section);
    layer->show();
    return layer;
}

} // namespace quorvel
