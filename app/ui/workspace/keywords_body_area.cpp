#include "app/ui/workspace/keywords_body_area.h"

#include "app/ui/core/surface_markers.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/glass/glass_surface.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

namespace {
// The height a widget asks for, within the bounds it sets itself.
int preferredHeight(const QWidget *widget)
{
    return std::clamp(widget->sizeHint().height(), widget->minimumHeight(), widget->maximumHeight());
}
} // namespace

KeywordsBodyArea::KeywordsBodyArea(QWidget *footer, QWidget *parent) : QWidget(parent), m_footer(footer)
{
    setObjectName(QStringLiteral("keywordsBody"));
    m_footer->setParent(this);
    arrange();
}

void KeywordsBodyArea::setBody(QWidget *body)
{
    if (m_body == body)
        return;
    if (m_body) {
        if (m_marker && m_marker->child() == m_body)
            m_marker->setChild(nullptr);
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = body;
    if (!m_body)
        return;
    // Under the floating bar the marker tells the body to leave room for it.
    if (m_floats)
        m_marker->setChild(m_body);
    else
        m_body->setParent(this);
    m_body->show();
    watchScrolling();
    if (m_bar) {
        m_bar->raise();
        m_bar->invalidateBackdrop();
    }
    place();
}

void KeywordsBodyArea::watchScrolling()
{
    // The bar frosts what lies under it once; lines scrolling under it change that.
    if (!m_body)
        return;
    QList<QAbstractScrollArea *> areas = m_body->findChildren<QAbstractScrollArea *>();
    if (auto *own = qobject_cast<QAbstractScrollArea *>(m_body.data()))
        areas.append(own);
    for (QAbstractScrollArea *area : std::as_const(areas)) {
        connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &KeywordsBodyArea::refrost,
                Qt::UniqueConnection);
        connect(area->horizontalScrollBar(), &QScrollBar::valueChanged, this, &KeywordsBodyArea::refrost,
                Qt::UniqueConnection);
    }
}

void KeywordsBodyArea::refrost()
{
    if (m_bar) {
        m_bar->invalidateBackdrop();
        m_bar->update();
    }
}

void KeywordsBodyArea::arrange()
{
    const bool floats = themeLookOf(this) != nullptr;
    if (m_arranged && floats == m_floats) {
        place();
        return;
    }
    m_arranged = true;
    m_floats = floats;
    if (m_marker && m_body && m_marker->child() == m_body)
        m_marker->setChild(nullptr);
    m_footer->setParent(this);
    delete m_bar; // the footer left it
    m_bar = nullptr;
    m_barContent = nullptr;
    delete m_marker;
    m_marker = nullptr;
    if (m_floats) {
        m_marker = new FloatingBarMarker(nullptr, this);
        m_marker->show();
        if (m_body)
            m_marker->setChild(m_body);
        m_barContent = new QWidget;
        auto *padding = new QVBoxLayout(m_barContent);
        padding->setContentsMargins(barPadding, barPaddingTop, barPadding, barPaddingTop);
        padding->addWidget(m_footer);
        // Frosted: what scrolls under the bar shows through blurred, never sharp.
        m_bar = new GlassSurface(QvGlassKind::bar, SurfaceShape::rounded(16), true, m_barContent, this);
        m_bar->setObjectName(QStringLiteral("footerBar"));
        m_bar->show();
        m_bar->raise();
    } else if (m_body) {
        m_body->setParent(this);
    }
    if (m_body)
        m_body->show();
    m_footer->show();
    place();
}

void KeywordsBodyArea::place()
{
    const QRect area = rect();
    if (m_floats) {
        m_marker->setGeometry(area);
        const int height = m_barContent->sizeHint().height();
        // The glass 10 from the sides and the bottom; its shadows fall on the lines beside it.
        m_bar->setGeometry(barMargin, area.height() - barMargin - height, area.width() - 2 * barMargin, height);
        return;
    }
    const int footerHeight = preferredHeight(m_footer);
    if (m_body)
        m_body->setGeometry(0, 0, area.width(), area.height() - footerHeight);
    m_footer->setGeometry(0, area.height() - footerHeight, area.width(), footerHeight);
}

bool KeywordsBodyArea::event(QEvent *event)
{
    // The footer's height changed (the picked bar took its place).
    if (event->type() == QEvent::LayoutRequest)
        place();
    return QWidget::event(event);
}

void KeywordsBodyArea::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void KeywordsBodyArea::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The theme in force is known once the page is in its window; a switch of the look
    // need not change a colour, so the scope is asked to tell.
    const ThemeScope *scope = ThemeScope::nearest(this);
    if (scope != m_scope) {
        disconnect(m_scopeWatch);
        m_scope = scope;
        if (scope)
            m_scopeWatch = connect(scope, &ThemeScope::themeChanged, this, &KeywordsBodyArea::arrange);
    }
    arrange();
}

void KeywordsBodyArea::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
        arrange();
}

} // namespace quorvel
