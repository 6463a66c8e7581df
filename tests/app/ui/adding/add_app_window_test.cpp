// The window's add flow on a private X display: a real shell window (the probe) over a
// home routed to the fake store, a store link of each store put on the X clipboard by
// xclip, pasted with Ctrl+V, or a name typed, searched with Enter and the found app
// clicked; the rows read back by the sqlite3 program. The first app's first work is
// confirmed: its tasks read by jq, its scan run on the fake store (the keyword finder a
// stand-in) and its snapshot rows read back. ImageMagick's import takes the dialog dark
// and light.
#include "tests/app/ui/adding/store_home.h"
#include "tests/program/x_display.h"
#include "tests/support/qstring_printer.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

using namespace quorvel::test;

namespace {

QProcessEnvironment onDisplay(const XDisplay &display)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display.name());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return environment;
}

QString run(const XDisplay &display, const QString &program, const QStringList &arguments, const QByteArray &input = {})
{
    QProcess process;
    process.setProcessEnvironment(onDisplay(display));
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(20000))
        ADD_FAILURE() << program.toStdString() << " did not end";
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

class Probe
{
public:
    Probe(const XDisplay &display, bool dark)
    {
        m_process.setProcessEnvironment(onDisplay(display));
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(QUORVEL_BINARY_DIR "/tests/app/ui/adding/add_app_window_probe"),
                        {dark ? QStringLiteral("dark") : QStringLiteral("light")});
        m_process.waitForStarted(10000);
    }
    ~Probe()
    {
        if (m_process.state() == QProcess::Running) {
            m_process.write("quit\n");
            if (!m_process.waitForFinished(20000))
                m_process.kill();
        }
    }
    // The probe's answer to a step.
    QString ask(const QByteArray &command)
    {
        if (!command.isEmpty())
            m_process.write(command + '\n');
        const bool answered =
            spinUntil([&] { return m_process.canReadLine() || m_process.state() != QProcess::Running; },
                      std::chrono::seconds(60));
        if (!answered)
            ADD_FAILURE() << "the probe stopped answering; its threads:\n"
                          << threadStacksOf(m_process.processId()).toStdString();
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }

private:
    QProcess m_process;
};

// The tasks of a "tasks" answer through jq: kind, markets, and what it waits for ("find"
// for the find-keywords task among them).
QString tasksByJq(const QString &tasksJson)
{
    QProcess process;
    process.start(QStringLiteral("jq"),
                  {QStringLiteral("-r"),
                   QStringLiteral("(map(select(.kind == \"findKeywords\"))[0].id) as $find | .[] | "
                                  "[.kind, (.markets | join(\",\")), .app, "
                                  "(if .waitsFor == null then \"-\" elif .waitsFor == $find then \"find\" "
                                  "else .waitsFor end)] | join(\"|\")")});
    process.waitForStarted(10000);
    process.write(tasksJson.toUtf8());
    process.closeWriteChannel();
    process.waitForFinished(20000);
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError()).trimmed();
}

TEST(AddAppWindow, ALinkOfEachStorePastedOrANameTypedFindsItsAppAndAClickAddsIt)
{
    XDisplay display(1100, 760);
    ASSERT_TRUE(display.isRunning());
    StoreHome home(10, false);
    ASSERT_TRUE(home.isReady());
    struct Round
    {
        QString link; // put on the clipboard and pasted; "type …" is typed instead
        QString found; // name|subline|badge|field
        QString storeId;
        QString setup; // the markets the first work is offered in
    };
    const Round rounds[] = {
        {"https://apps.apple.com/gb/app/dice-roller/id12345",
         "Dice Roller|Table Top \u00b7 5.4K ratings||https://apps.apple.com/gb/app/dice-roller/id12345", "12345",
         "setup gb,ru,us,kz"},
        {"https://play.google.com/store/apps/details?id=com.a.b&hl=en",
         "Pocket Planner|Plan Co \u00b7 880 ratings||"
         "https://play.google.com/store/apps/details?id=com.a.b&hl=en",
         "com.a.b", "setup gp-us,gp-ru,gp-kz,gp-by"},
        {"https://www.rustore.ru/catalog/app/ru.a.b",
         "Ruble Notes|Kopek Lab \u00b7 120 ratings||https://www.rustore.ru/catalog/app/ru.a.b", "ru.a.b",
         "setup rs-ru"},
        {"type chess", "Chess Master|Board Works \u00b7 12.0K ratings||chess", "1000", "setup us,ru,kz,by"},
    };
    const QString shots = qEnvironmentVariable("QUORVEL_SHOT_DIR");
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        Probe probe(display, dark);
        const QString ready = probe.ask({});
        ASSERT_TRUE(ready.startsWith("ready ")) << ready.toStdString();
        const QString database = ready.mid(6);
        for (const Round &round : rounds) {
            SCOPED_TRACE(round.link.toStdString());
            const bool typed = round.link.startsWith("type ");
            if (!typed)
                run(display, QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard")},
                    round.link.toUtf8());
            const QString opened = probe.ask("open");
            ASSERT_TRUE(opened.startsWith("opened")) << opened.toStdString();
            if (dark && &round == &rounds[0])
                EXPECT_EQ(opened, "opened button") << "the empty window's add button is on";
            const QString found = probe.ask(typed ? round.link.toUtf8() : QByteArray("paste"));
            // Tracked by the first run: the second shows the badge.
            QString expected = round.found;
            if (!dark)
                expected.replace("||", "|Added|");
            EXPECT_EQ(found, "found " + expected);
            if (!shots.isEmpty() && &round == &rounds[0])
                run(display, QStringLiteral("import"),
                    {QStringLiteral("-window"), QStringLiteral("root"),
                     QDir(shots).filePath(dark ? "add_app_window_dark.png" : "add_app_window_light.png")});
            // The first app of all is given its first work.
            const bool confirm = dark && &round == &rounds[0];
            const QString added = probe.ask(confirm ? "pick confirm" : "pick");
            // Tracked by the first run: the app is opened, with no first work offered.
            const QString setup = !dark ? QString() : confirm ? round.setup + " without AI" : round.setup;
            EXPECT_EQ(added, "added " + round.storeId + "|" + round.storeId + "|" + setup) << "the app is the open one";
            if (confirm) {
                // The find of the chosen markets, and a scan of them that waits for it.
                const QString tasks = probe.ask("tasks");
                ASSERT_TRUE(tasks.startsWith("tasks ")) << tasks.toStdString();
                EXPECT_EQ(tasksByJq(tasks.mid(6)),
                          "findKeywords|gb,ru,us,kz|Dice Roller|-\n"
                          "scan|gb,ru,us,kz|Dice Roller|find")
                    << tasks.toStdString();
                // The stand-in finds "chess" in each market; the scan then asks the store.
                EXPECT_EQ(probe.ask("settle"), "settled 2");
                QStringList searches = home.requestLines().filter("search term=chess");
                searches.sort();
                EXPECT_EQ(searches.join(','),
                          "search term=chess country=gb,search term=chess country=kz,"
                          "search term=chess country=ru,search term=chess country=us");
                EXPECT_EQ(sqliteShell(database,
                                      "select phrase, market_code, source, ranking from "
                                      "d_b_snapshot_items order by market_code"),
                          QStringLiteral("chess|gb|python-store|[\"1000\",\"1001\",\"1011\",\"1002\"]\n"
                                         "chess|kz|python-store|[\"1000\",\"1001\",\"1011\",\"1002\"]\n"
                                         "chess|ru|python-store|[\"1000\",\"1001\",\"1011\",\"1002\"]\n"
                                         "chess|us|python-store|[\"1000\",\"1001\",\"1011\",\"1002\"]"))
                    << "the store's order of the phrase, by the module that read it";
            }
        }
        // One row per app, however often it was added; the kind chosen, the markets of its store
        // with the market it was found in first: the country an App Store link names.
        EXPECT_EQ(sqliteShell(database,
                              "select store, store_id, developer, kind, markets, \"order\" from d_b_app_items "
                              "order by store"),
                  QStringLiteral("appStore|1000|Board Works|mine|[\"us\",\"ru\",\"kz\",\"by\"]|3\n"
                                 "appStore|12345|Table Top|mine|[\"gb\",\"ru\",\"us\",\"kz\"]|0\n"
                                 "googlePlay|com.a.b|Plan Co|mine|[\"gp-us\",\"gp-ru\",\"gp-kz\",\"gp-by\"]|1\n"
                                 "ruStore|ru.a.b|Kopek Lab|mine|[\"rs-ru\"]|2"));
    }
}

} // namespace
