#pragma once
// The window's title bar follows the theme's brightness where the desktop lets the app say
// so (a Windows call); on Linux the title bar is the desktop's own and this does nothing.
namespace quorvel {

class TitleBarTheme
{
public:
    virtual ~TitleBarTheme() = default;
    // May throw when the desktop refuses; the root says so in an error notice.
    virtual void applyTitleBarTheme(bool dark) = 0;
};

class DesktopTitleBarTheme : public TitleBarTheme
{
public:
    void applyTitleBarTheme(bool) override {}
};

} // namespace quorvel
