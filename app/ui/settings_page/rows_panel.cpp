#include "app/ui/settings_page/rows_panel.h"

#include "app/ui/core/theme_scope.h"
#include "app/ui/glass/surface_panel.h"

#include <QEvent>
#include <QVBoxLayout>

namespace quorvel {

RowsPanel::RowsPanel(const QList<QWidget *> &rows, QWidget *parent)
    : QWidget(parent)
    , m_rows(rows)
    , m_content(new QWidget)
{
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (QWidget *row : rows)
        column->addWidget(row);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    buildPanel();
}

void RowsPanel::buildPanel()
{
    const QRgb fill = paletteFaintFill(this).rgba();
    if (m_panel && fill == m_fill)
        return;
    m_fill = fill;
    SurfacePanel *old = m_panel;
    m_content->setParent(nullptr);
    m_panel = new SurfacePanel(m_content, {.padding = {}, .colour = fill}, this);
    layout()->addWidget(m_panel);
    if (old) {
        m_panel->show();
        delete old;
    }
}

void RowsPanel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
        buildPanel();
    QWidget::changeEvent(event);
}

} // namespace quorvel
