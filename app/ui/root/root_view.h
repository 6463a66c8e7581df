#pragma once
// The root of the app's window: it holds the service container for every screen below,
// puts the theme in force (from the settings and the desktop), tells the title bar the
// theme's brightness once per change, and lays the app frame over its whole area. The
// desktop's preferences come in through the setters; the root reads no desktop itself.
#include "app/core/util/enums.h"
#include "app/core/util/reactive_value.h"

#include <QWidget>

#include <memory>

namespace quorvel {

class AppFrame;
class FirstRunGate;
class NoticeService;
class RootTheme;
class ServiceContainer;
class TitleBarTheme;

struct RootParts
{
    std::shared_ptr<ServiceContainer> container; // may be empty in tests: lookups then fail
    ReactiveValue<EThemeMode> *themeMode = nullptr;
    ReactiveValue<bool> *glassLook = nullptr;
    NoticeService *notices = nullptr;
    std::shared_ptr<FirstRunGate> gate;
    std::shared_ptr<TitleBarTheme> titleBar;
};

class RootView : public QWidget
{
    Q_OBJECT
public:
    explicit RootView(RootParts parts, QWidget *parent = nullptr);
    ~RootView() override;

    // The desktop's dark or light preference (for the mode "system").
    void setDesktopPrefersDark(bool dark);
    // The desktop asks for reduced motion: theme switches and fades land at once.
    void setDesktopReducedMotion(bool reduced);

    RootTheme &theme() const { return *m_theme; }
    AppFrame *frame() const { return m_frame; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyCurrentTheme();
    void tellTitleBar(bool dark);

    RootParts m_parts;
    RootTheme *m_theme;
    AppFrame *m_frame;
    Subscription m_modeWatch;
    Subscription m_glassWatch;
};

} // namespace quorvel
