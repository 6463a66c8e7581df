#pragma once
// The theme in force at the root: the mode from the settings (system follows the desktop's
// dark or light preference), glass only for the glass look. The four themes are built
// once. A change moves every colour linearly over 200 ms, at once under reduced motion.
#include "app/core/util/enums.h"
#include "app/ui/core/animation.h"
#include "app/ui/core/theme.h"

#include <array>

namespace quorvel {

// Which of the four themes the inputs ask for.
bool resolvesToDark(EThemeMode mode, bool desktopPrefersDark);

class RootTheme : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds switchDuration{200};

    RootTheme(EThemeMode mode, bool glass, bool desktopPrefersDark, QObject *parent = nullptr);

    void setMode(EThemeMode mode);
    void setGlass(bool glass);
    void setDesktopPrefersDark(bool dark);

    // The theme the inputs ask for, and the one drawn now (between the two while moving).
    const AppTheme &target() const;
    AppTheme current() const;
    bool isSwitching() const { return m_progress.isRunning(); }
    // Each of the four themes, built once.
    const AppTheme &theme(bool dark, bool glass) const;

signals:
    void currentChanged();
    // The brightness asked for changed (the title bar follows it).
    void darkChanged(bool dark);

private:
    void retarget();

    std::array<AppTheme, 4> m_themes;
    EThemeMode m_mode;
    bool m_glass;
    bool m_desktopDark;
    int m_targetIndex;
    AppTheme m_from;
    Animation m_progress;
};

} // namespace quorvel
