#pragma once
// The app's root on a shown window, its theme taken from the same mode and look values the
// settings controller holds, on a manual clock: a test sets the values as the settings page
// does when the user picks a theme, runs the switch to its end, and reads the ink of a
// widget's text off the window against the ground it stands on.
#include "app/core/util/clock.h"
#include "app/core/util/enums.h"
#include "app/core/util/reactive_value.h"
#include "app/ui/core/theme.h"
#include "tests/program/text_contrast.h"

#include <QImage>

#include <memory>

namespace quorvel {
class NoticeService;
class RootView;
} // namespace quorvel

namespace quorvel::test {

class LiveRoot
{
public:
    explicit LiveRoot(EThemeMode mode = EThemeMode::dark, bool glass = false);
    // Over values held elsewhere (a settings controller's).
    LiveRoot(ReactiveValue<EThemeMode> *mode, ReactiveValue<bool> *glass);
    ~LiveRoot();

    // Shows the window at the size and waits until it is exposed; false when it never is.
    bool show(QSize size = QSize(900, 640));
    RootView *root() const { return m_root.get(); }
    // The frame's page: an empty ground to put pieces on and to open dialogs over.
    QWidget *page() const;

    // Sets the mode and look as a pick in the settings does; the switch starts.
    void choose(EThemeMode mode, bool glass);
    // Chooses, and runs the switch to its end.
    void pick(EThemeMode mode, bool glass);
    // Runs the switch in progress, and the moves it starts, to their end.
    void finishSwitch();
    // Moves the clock on and runs the animation frames.
    void advance(qint64 msecs);

    // The palette in force at the root (the one the switch lands on once finished).
    Palette palette() const;
    QImage shot() const;
    // The widget's box in the window, for reading its text off a shot.
    QRect boxOf(const QWidget *widget) const;

private:
    void make(ReactiveValue<EThemeMode> *mode, ReactiveValue<bool> *glass);

    std::shared_ptr<ManualClock> m_clock;
    std::shared_ptr<Clock> m_previous;
    ReactiveValue<EThemeMode> m_mode;
    ReactiveValue<bool> m_glass;
    ReactiveValue<EThemeMode> *m_modeInUse = nullptr;
    ReactiveValue<bool> *m_glassInUse = nullptr;
    std::unique_ptr<NoticeService> m_notices;
    std::unique_ptr<RootView> m_root;
};

// A text on screen and the ink the theme in force gives it.
struct LiveText
{
    const QWidget *widget = nullptr;
    TextSize size = TextSize::body;
    PaletteRole ink = PaletteRole::text;
    // The part of the widget that holds the text, in its coordinates; empty for all of it.
    QRect area;
};

// A text whose ink does not read against its ground in the theme in force, is drawn in a
// colour of the theme before, or is not its role's colour now: one line per fault, none
// when every text reads.
QStringList faultsOf(const LiveRoot &root, const QList<LiveText> &texts, const Palette &before);

} // namespace quorvel::test
