/*
 * Lays out the sidebar's foot: the tasks entry above a settings row that works as one button. The
 * row and the icon inside it each hold the open action, so a press on either has the same result,
 * while keyboard focus stops at the row alone.
 */
#include "app/ui/shell/sidebar_footer.h"

#include "app/texts/translations.h"
#include "app/ui/controls/square_icon_button.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/text_colour.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/shared/translation_provider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// The settings line: icon and label under one press, a rounded hover behind both.
class SettingsLine : public PressableControl
{
public:
    SettingsLine(std::function<void()> action, QWidget *parent) : PressableControl(std::move(action), parent) {}

protected:
    // The radius of 8 is repeated in paintEvent; change both together, or the hover no longer
    // matches the control's shape.
    SurfaceShape boxShape() const override { return SurfaceShape::rounded(8); }
    void paintEvent(QPaintEvent *) override
    {
        // Only the hover and the focus halo are drawn here. The icon and the label are child
        // widgets, which Qt paints on top.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(boxRect(), 8, 8);
        paintHoverLayers(painter, shape);
        paintFocusHalo(painter);
    }
};

} // namespace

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

    // The whole row opens the settings, its label as much as its icon.
    auto *settingsRow = new SettingsLine(openSettings, this);
    settingsRow->setObjectName(QStringLiteral("settingsRow"));
    m_settings = settingsRow;
    auto *row = new QHBoxLayout(settingsRow);
    row->setContentsMargins(0, 0, 0, 0);
    // The row above took a copy of the action, so this last use can move it; openSettings must not
    // be used after this line.
    auto *settings = new SquareIconButton(AppIcon::settings, texts.shell().settings(), std::move(openSettings), 32);
    settings->setObjectName(QStringLiteral("settingsIcon"));
    settings->setFocusPolicy(Qt::NoFocus); // one tab stop: the row
    row->addWidget(settings);
    auto *label = new QLabel(settingsRow);
    // Plain text keeps a translation from being read as markup, and a plain label lets mouse
    // presses through to the row.
    label->setTextFormat(Qt::PlainText);
    label->setText(texts.shell().settings());
    QFont font(appFontFamily);
    font.setPixelSize(13);
    font.setWeight(QFont::Medium);
    label->setFont(font);
    followTextColour(label, PaletteRole::text);
    row->addWidget(label, 1);
    layout->addWidget(settingsRow);
}

} // namespace quorvel
