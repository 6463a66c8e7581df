// shell_reference_window: the reference of the shell's start benchmark. A plain Qt Widgets
// window of the size and place the app's main window opens at (1280 x 800, centred in the
// primary screen's work area, or the work area when it is smaller), shown and left to the
// event loop until frame_watch ends it.
#include "runner/window_placement.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry()
                              : QRect(0, 0, quorvel::runner::preferredWidth, quorvel::runner::preferredHeight);
    const QSize size(std::min(quorvel::runner::preferredWidth, area.width()),
                     std::min(quorvel::runner::preferredHeight, area.height()));
    QWidget window;
    window.setWindowTitle(QStringLiteral("Reference"));
    window.setGeometry(QRect(area.center() - QPoint(size.width() / 2, size.height() / 2), size));
    window.show();
    return application.exec();
}
