/*
 * Assembles the window's content: it installs the service and theme scopes on itself, then has the
 * translation provider build the frame with its page. Changes of the watched settings and of the
 * desktop's preference go into the RootTheme, whose signals come back to repaint the view and to
 * tell the title bar.
 */
#include "app/ui/root/root_view.h"

#include "app/core/settings/notice_service.h"
#include "app/ui/core/animation.h"
#include "app/ui/core/service_lookups.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/root/app_frame.h"
#include "app/ui/root/first_run_gate.h"
#include "app/ui/root/qt_texts.h"
#include "app/ui/root/root_theme.h"
#include "app/ui/root/title_bar_theme.h"
#include "app/ui/shared/translation_provider.h"

#include <exception>

namespace quorvel {

// m_theme reads m_parts, since parts has been moved from by then, so m_parts must stay declared
// first. Without a mode setting the theme is dark, without a glass setting it is plain, and the
// desktop counts as dark until setDesktopPrefersDark is called.
RootView::RootView(RootParts parts, QWidget *parent)
    : QWidget(parent)
    , m_parts(std::move(parts))
    , m_theme(new RootTheme(m_parts.themeMode ? m_parts.themeMode->value() : EThemeMode::dark,
                            m_parts.glassLook && m_parts.glassLook->value(), true, this))
    , m_texts(nullptr)
{
    setObjectName(QStringLiteral("rootView"));
    if (!m_parts.gate)
        m_parts.gate = std::make_shared<AppStageGate>();
    if (!m_parts.titleBar)
        m_parts.titleBar = std::make_shared<DesktopTitleBarTheme>();
    if (m_parts.container)
        ServiceScope::install(this, m_parts.container);
    setAutoFillBackground(true);
    // Has to come before applyCurrentTheme(), which looks this scope up to update it.
    ThemeScope::install(this, m_theme->current());
    applyCurrentTheme();
    (new QtTexts(this))->followTranslationSettings();
    m_texts = new texts::TranslationProvider(this);
    m_texts->setObjectName(QStringLiteral("rootTexts"));
    m_texts->setContentBuilder([this](const texts::Translations &) -> QWidget * {
        // The frame borrows the gate as a bare pointer; the shared pointer in m_parts keeps it
        // alive.
        auto *frame = new AppFrame(m_parts.notices, m_parts.gate.get());
        if (m_parts.makePage)
            frame->setPage(m_parts.makePage());
        return frame;
    });

    connect(m_theme, &RootTheme::currentChanged, this, &RootView::applyCurrentTheme);
    connect(m_theme, &RootTheme::darkChanged, this, &RootView::tellTitleBar);
    if (m_parts.themeMode)
        m_modeWatch = watchSharedValue(*m_parts.themeMode, [this](EThemeMode mode) { m_theme->setMode(mode); });
    if (m_parts.glassLook)
        m_glassWatch = watchSharedValue(*m_parts.glassLook, [this](bool glass) { m_theme->setGlass(glass); });
    // darkChanged reports only changes, so the title bar is told the starting brightness here.
    tellTitleBar(m_theme->target().dark);
}

RootView::~RootView()
{
    // The watched values live outside this view, and their callbacks use m_theme, so they are cut
    // off before the members go.
    m_modeWatch.cancel();
    m_glassWatch.cancel();
}

AppFrame *RootView::frame() const
{
    return qobject_cast<AppFrame *>(m_texts->content());
}

void RootView::setDesktopPrefersDark(bool dark)
{
    m_theme->setDesktopPrefersDark(dark);
}

void RootView::setDesktopReducedMotion(bool reduced)
{
    setReducedMotion(reduced);
}

void RootView::applyCurrentTheme()
{
    const AppTheme theme = m_theme->current();
    // The nearest scope could belong to a widget further up; only one whose parent is this view is
    // changed.
    if (auto *scope = const_cast<ThemeScope *>(ThemeScope::nearest(this)); scope && scope->parent() == this)
        scope->setTheme(theme);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(theme.palette.rgba(PaletteRole::background)));
    setPalette(palette);
}

void RootView::tellTitleBar(bool dark)
{
    // A failing title bar becomes an error notice if there is a notice service, and the theme
    // switch goes on; the exception must not pass through Qt's signal delivery.
    try {
        m_parts.titleBar->applyTitleBarTheme(dark);
    } catch (const std::exception &error) {
        if (m_parts.notices)
            m_parts.notices->showError(QString::fromUtf8(error.what()));
    }
}

void RootView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // No layout manages the provider, so its size is set by hand on each resize.
    m_texts->setGeometry(rect());
}

} // namespace quorvel
