#pragma once
// What the window shows while the services are built anew: a spinner of 14 over the
// loading text, centred, or the error of a build that failed ("Could not open the
// database" and its text). It stands without the services, so its theme follows the
// desktop's dark or light choice in the plain look, whatever the settings said, and its
// texts are English.
#include <QWidget>

class QLabel;

namespace quorvel {

class BusySpinner;
class EmptyState;
class RootTheme;

class ServicesLoadingScreen : public QWidget
{
    Q_OBJECT
public:
    explicit ServicesLoadingScreen(bool desktopPrefersDark, QWidget *parent = nullptr);

    void setDesktopPrefersDark(bool dark);

    // The loading column and the error view; one of them is shown.
    QWidget *loadingColumn() const { return m_loading; }
    BusySpinner *spinner() const { return m_spinner; }
    QLabel *loadingLabel() const { return m_text; }
    EmptyState *errorView() const { return m_error; }

private:
    void applyTheme();
    void showState();

    RootTheme *m_theme;
    QWidget *m_loading;
    BusySpinner *m_spinner;
    QLabel *m_text;
    EmptyState *m_error = nullptr;
};

} // namespace quorvel
