#include "app/ui/shell/settings_opener.h"

#include "app/core/controllers/settings_controller.h"
#include "app/core/controllers/settings_page_controller.h"
#include "app/core/services/service_container.h"
#include "app/core/settings/notice_service.h"
#include "app/ui/controls/app_menu.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/core/service_lookups.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/settings_page/settings_frame.h"
#include "app/ui/shared/translation_provider.h"
#include "platform/diagnostics/log.h"

#include <QKeyEvent>
#include <QPainter>

namespace quorvel {

namespace {

// The language provider above the opener: the page follows its switches while it is open,
// even after the opener itself was rebuilt away.
texts::TranslationProvider *providerAbove(QWidget *widget)
{
    for (QWidget *at = widget; at; at = at->parentWidget())
        if (auto *provider = qobject_cast<texts::TranslationProvider *>(at))
            return provider;
    return nullptr;
}

} // namespace

SettingsPageLayer::SettingsPageLayer(QWidget *opener, std::optional<ESettingsSection> section,
                                     const SettingsSectionRegistry *registry)
    : OverlayLayer(opener, Kind::modal)
    , m_section(section)
{
    setObjectName(QStringLiteral("settingsPage"));
    // It fills all of itself: what lies beneath is not drawn while it is open.
    setAttribute(Qt::WA_OpaquePaintEvent);
    ServiceContainer &services = serviceContainerOf(opener);
    // A screen shown over part of the services (its own tests) still gets a page of its own.
    if (services.kindOf<SettingsPageController>()) {
        m_controller = services.make<SettingsPageController>();
    } else {
        SettingsPageController::Services pageServices;
        if (services.kindOf<NoticeService>())
            pageServices.notices = &services.resolve<NoticeService>();
        m_controller = std::make_shared<SettingsPageController>(pageServices);
    }
    if (section)
        selectSettingsSection(*m_controller, *section);
    QPointer<texts::TranslationProvider> provider(providerAbove(opener));
    SettingsFrameParts parts;
    parts.controller = m_controller.get();
    parts.settings = services.kindOf<SettingsController>() ? &services.resolve<SettingsController>() : nullptr;
    parts.registry = registry ? registry : &settingsSectionRegistry();
    parts.services = &services;
    parts.texts = [provider]() -> const texts::Translations & {
        return provider ? provider->translations() : texts::currentTranslations();
    };
    parts.close = [this] { requestClose(); };
    m_frame = new SettingsFrame(std::move(parts), this);
    // The page stands as a window of its own: its menus open inside it.
    m_frame->setProperty(MenuLayer::boundsProperty, true);
    if (provider)
        connect(provider, &texts::TranslationProvider::translationsChanged, m_frame, &SettingsFrame::requestRebuild);
}

SettingsPageLayer::~SettingsPageLayer()
{
    // The page goes before the controller whose values it watches.
    delete m_frame;
    m_controller->dispose();
}

QCoro::Task<void> SettingsPageLayer::requestClose()
{
    if (m_askingToClose)
        co_return;
    m_askingToClose = true;
    QPointer<SettingsPageLayer> self(this);
    const std::shared_ptr<SettingsPageController> controller = m_controller;
    const bool may = co_await controller->mayClose();
    if (!self)
        co_return;
    m_askingToClose = false;
    if (may)
        close();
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
        requestClose();
        return;
    }
    OverlayLayer::keyPressEvent(event);
}

void SettingsPageLayer::resizeEvent(QResizeEvent *event)
{
    OverlayLayer::resizeEvent(event);
    m_frame->setGeometry(SettingsFrame::boxIn(size()));
}

void SettingsPageLayer::showEvent(QShowEvent *event)
{
    OverlayLayer::showEvent(event);
    m_frame->setGeometry(SettingsFrame::boxIn(size()));
    // The frame holds the focus: its Ctrl+F answers only within it, and Escape goes on to
    // the layer.
    m_frame->setFocus(Qt::OtherFocusReason);
}

SettingsPageLayer *openSettingsAt(QWidget *context, std::optional<ESettingsSection> section,
                                  const SettingsSectionRegistry *registry)
{
    if (!context)
        return nullptr;
    if (!ServiceScope::nearest(context)) {
        logEvent("Settings", "The settings page has no services above its opener");
        return nullptr;
    }
    auto *layer = new SettingsPageLayer(context, section, registry);
    layer->show();
    return layer;
}

} // namespace quorvel
