// Shows a keyword table in a real window (1,000 rows in groups, one group open, three rows
// picked, one selected), puts the pointer on a line, takes the window from the X server
// and writes it with a JSON account of where each line and its pieces lie.
// Usage: keyword_table_shot OUT.png OUT.json
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/favorite_star.h"
#include "app/ui/keywords/keyword_table_view.h"
#include "app/ui/keywords/phrase_copy_button.h"
#include "tests/app/ui/keywords/table_host_double.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QThread>
#include <QWindow>

#include <cstdio>

using namespace quorvel;
using quorvel::test::keptRow;
using quorvel::test::keywordRow;

namespace {

// The modulo in groupsOfRows picks from this order: the three rows of a group take name, subtitle
// and field, and the single rows run through all five.
const EListingSpot spots[] = {EListingSpot::name, EListingSpot::subtitle, EListingSpot::field, EListingSpot::spread,
                              EListingSpot::none};

// 200 phrases in three markets and 400 in one, alternating: 1,000 rows.
std::vector<KeywordTableGroup> groupsOfRows()
{
    std::vector<KeywordTableGroup> groups;
    const char *markets[] = {"us", "jp", "de"};
    for (int i = 0; i < 200; ++i) {
        KeywordTableGroup group;
        group.key = "g" + QString::number(i);
        group.phrase = "group phrase " + QString::number(i);
        // Only the us row is starred, so a group's own star is half; the uids come out as g0-us,
        // g0-jp and g0-de.
        for (int m = 0; m < 3; ++m)
            group.rows.push_back(
                keptRow(keywordRow(group.key + "-" + markets[m], group.phrase, markets[m], m == 0, spots[m % 5])));
        groups.push_back(group);
        for (int s = 0; s < 2; ++s) {
            const int n = i * 2 + s;
            KeywordTableGroup single;
            single.key = "s" + QString::number(n);
            single.phrase = "single phrase " + QString::number(n);
            // Every third row is starred, and the spots start at spread: s0 is starred with a
            // ring, s1 is not starred and has no spot, s2 has the name spot.
            single.rows.push_back(keptRow(keywordRow(single.key, single.phrase, "us", n % 3 == 0, spots[(n + 3) % 5])));
            groups.push_back(single);
        }
    }
    return groups;
}

QJsonObject rectJson(const QRect &rect)
{
    return {{"x", rect.x()}, {"y", rect.y()}, {"w", rect.width()}, {"h", rect.height()}};
}

} // namespace

// Exits with 2 for a wrong number of arguments, 1 when the seventh line is missing or a file can't
// be written, and 0 once both files are out.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: keyword_table_shot OUT.png OUT.json\n");
        return 2;
    }
    registerAppFonts();
    QApplication::setFont(LogicalFont(13, 400).font());

    // Declared before the window, so it's destroyed after the table that was given its address.
    quorvel::test::TableHostDouble host;
    // With g0 open, s0 to s3 are entries 4, 5, 7 and 8, near enough to the top to be in the
    // picture.
    host.selected = "s0";
    host.picked = {"s1", "s2", "s3"};
    KeywordTableOptions options;
    options.groups = groupsOfRows();
    options.openGroups = {"g0"};
    options.marketColumn = true;
    std::vector<KeywordRow> rows;
    for (const auto &group : *options.groups)
        rows.insert(rows.end(), group.rows.begin(), group.rows.end());

    QWidget window;
    window.setWindowTitle("keyword_table_shot");
    ThemeScope::install(&window, buildAppTheme(true, false));
    window.setAutoFillBackground(true);
    QPalette colours = window.palette();
    colours.setColor(QPalette::Window, paletteBackground(&window));
    window.setPalette(colours);
    auto *table = new KeywordTableView(&host, rows, options, &window);
    table->setGeometry(0, 0, 640, 560);
    window.resize(640, 560);
    window.show();
    // windowHandle() is there only once the window has a native one, which show() brings about.
    window.windowHandle()->setPosition(0, 0);

    // Keeps handling events for a set time, with short sleeps between, since the X server answers
    // on its own time and one pass could come too early.
    auto settle = [](int msecs) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < msecs) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(10);
        }
    };
    settle(800);
    // The pointer on the seventh line (a closed group).
    KeywordTableLine *pointed = table->body()->lineOf(6);
    // Entries 0 to 5 are the open g0, its three rows, s0 and s1; entry 6 is the closed g1.
    if (!pointed) {
        std::fprintf(stderr, "keyword_table_shot: no seventh line\n");
        return 1;
    }
    // 21 is the middle of a 42 px line; the wait after it lets the enter event arrive and the
    // hover be drawn.
    QCursor::setPos(pointed->mapToGlobal(QPoint(420, 21)));
    settle(800);

    const QImage shot = window.screen()->grabWindow(window.winId()).toImage();
    if (!shot.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "keyword_table_shot: cannot write %s\n", argv[1]);
        return 1;
    }
    QJsonArray lines;
    for (int index = 0; index < int(table->entries().entries.size()); ++index) {
        // An entry out of view may have no line at all, so each line written out carries its own
        // index instead of relying on its place in the array.
        KeywordTableLine *line = table->body()->lineOf(index);
        if (!line || !line->isVisible())
            continue;
        const QPoint top = line->mapTo(&window, QPoint(0, 0));
        // starRect is in the star widget's own coordinates and may hold fractions, so it's mapped
        // to the window and rounded to whole pixels.
        const QRect star(line->star()->mapTo(&window, line->star()->starRect().topLeft().toPoint()),
                         line->star()->starRect().size().toSize());
        const QRect copy(line->copyButton()->mapTo(&window, QPoint(0, 0)), line->copyButton()->size());
        const QPoint dot = line->mapTo(&window, line->dotRect().center().toPoint());
        // An empty state means some but not all rows are starred, written as half.
        const auto state = line->star()->state();
        lines.append(QJsonObject{
            {"index", index},
            {"top", top.y()},
            {"phrase", line->phrase()},
            {"filled", line->isFilled()},
            {"hovered", line->isHovered()},
            {"star", rectJson(star)},
            {"starState", state ? (*state ? "full" : "outline") : "half"},
            {"dotX", dot.x()},
            {"dotY", dot.y()},
            {"spot", line->entry().row ? int(line->entry().row->spot) : int(line->entry().group->spot)},
            {"copy", rectJson(copy)},
            {"copyShown", line->copyButton()->isShown()},
        });
    }
    const QPoint bodyTop = table->body()->mapTo(&window, QPoint(0, 0));
    const QJsonObject account{{"bodyTop", bodyTop.y()}, {"scale", shot.devicePixelRatio()}, {"lines", lines}};
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(account).toJson()) < 0) {
        std::fprintf(stderr, "keyword_table_shot: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
