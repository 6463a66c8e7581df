// paint_peer [--hold MIB] [--end-after MS] SHOW_AFTER_MS BURST_MS [GAP_MS BURST_MS]...
//
// A window that paints on a known schedule, for checking frame_watch: it waits
// SHOW_AFTER_MS, shows a 200 x 150 window, repaints it every 20 ms through each burst,
// rests through each gap, then stays still until it is ended (or until --end-after MS
// from the start). --hold first fills MIB mebibytes, so its memory is known too.

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

class PaintedWindow : public QWidget
{
public:
    explicit PaintedWindow(std::vector<int> schedule) : m_schedule(std::move(schedule))
    {
        setWindowTitle(QStringLiteral("paint_peer"));
        setFixedSize(200, 150);
        connect(&m_ticks, &QTimer::timeout, this, &PaintedWindow::tick);
    }

    void start()
    {
        show();
        m_sinceShown.start();
        m_ticks.start(20);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor::fromHsv((m_frame * 37) % 360, 200, 220));
    }

private:
    // Bursts sit at the even places of the schedule, gaps at the odd ones.
    void tick()
    {
        qint64 end = 0;
        for (size_t i = 0; i < m_schedule.size(); ++i) {
            const qint64 begin = end;
            end += m_schedule[i];
            if (m_sinceShown.elapsed() < end) {
                if (i % 2 == 0 && m_sinceShown.elapsed() >= begin) {
                    ++m_frame;
                    update();
                }
                return;
            }
        }
        m_ticks.stop();
    }

    std::vector<int> m_schedule;
    QTimer m_ticks;
    QElapsedTimer m_sinceShown;
    int m_frame = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments().mid(1);
    int holdMiB = 0;
    int endAfterMs = 0;
    std::vector<int> numbers;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        bool ok = false;
        if ((arguments[i] == QLatin1String("--hold") || arguments[i] == QLatin1String("--end-after")) &&
            i + 1 < arguments.size()) {
            (arguments[i] == QLatin1String("--hold") ? holdMiB : endAfterMs) = arguments[i + 1].toInt(&ok);
            ++i;
        } else {
            numbers.push_back(arguments[i].toInt(&ok));
        }
        if (!ok) {
            std::fprintf(stderr, "paint_peer: not a number: %s\n", qPrintable(arguments[i]));
            return 2;
        }
    }
    if (numbers.size() < 2 || numbers.size() % 2 != 0) {
        std::fprintf(stderr,
                     "usage: paint_peer [--hold MIB] [--end-after MS] SHOW_AFTER_MS BURST_MS "
                     "[GAP_MS BURST_MS]...\n");
        return 2;
    }

    std::vector<char> held(size_t(holdMiB) << 20);
    if (!held.empty())
        std::memset(held.data(), 1, held.size());

    PaintedWindow window(std::vector<int>(numbers.begin() + 1, numbers.end()));
    QTimer::singleShot(numbers.front(), &window, &PaintedWindow::start);
    if (endAfterMs > 0)
        QTimer::singleShot(endAfterMs, &application, &QCoreApplication::quit);
    const int code = application.exec();
    return held.empty() || held.back() == 1 ? code : 3;
}
