#pragma once
// The root of the app's window, from the outside in: the service container (and the
// settings controller in it) for every screen below, the translation provider of the
// current language, and inside that the app frame with the route "/". It puts the theme in
// force (from the settings and the desktop), tells the title bar the theme's brightness
// once per change, and lays the provider over its whole area. A change of language makes
// the frame and its page anew from the page maker; what the user typed or chose lives in
// the controllers the maker holds, so it stays. The desktop's preferences come in through
// the setters; the root reads no desktop itself.
#include "app/core/util/enums.h"
#include "app/core/util/reactive_value.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace quorvel {

class AppFrame;
class FirstRunGate;
class NoticeService;
class RootTheme;
class ServiceContainer;
class TitleBarTheme;

namespace texts {
class TranslationProvider;
}

struct RootParts
{
    std::shared_ptr<ServiceContainer> container; // may be empty in tests: lookups then fail
    ReactiveValue<EThemeMode> *themeMode = nullptr;
    ReactiveValue<bool> *glassLook = nullptr;
    NoticeService *notices = nullptr;
    std::shared_ptr<FirstRunGate> gate;
    std::shared_ptr<TitleBarTheme> titleBar;
    // The page of the route "/", made anew after each change of language; none leaves
    // the frame empty.
    std::function<QWidget *()> makePage;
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
    // The frame made for the current language.
    AppFrame *frame() const;
    texts::TranslationProvider *textsProvider() const { return m_texts; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyCurrentTheme();
    void tellTitleBar(bool dark);

    RootParts m_parts;
    RootTheme *m_theme;
    texts::TranslationProvider *m_texts;
    Subscription m_modeWatch;
    Subscription m_glassWatch;
};

} // namespace quorvel
