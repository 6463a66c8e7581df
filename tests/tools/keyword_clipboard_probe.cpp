// keyword_clipboard_probe phrases SEPARATOR PHRASE... | table PHRASE...
// Puts the phrases (each in "us", the first again in "de") or a keyword table of them
// on the clipboard, prints the count the app's notice would name, then keeps serving
// the clipboard until its standard input closes.

#include "app/core/util/enum_names.h"
#include "app/keywords/ops/keyword_clipboard.h"

#include <QGuiApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

using namespace quorvel;

namespace {

// Builds a row with fixed contents in which only phrase, market and index vary, so the copied text
// is repeatable. Index 2 gives uid k2, rank 3 after rank 5 the day before, and volume 42.
KeywordRow rowOf(const QString &phrase, const QString &market, int index)
{
    KeywordRow row;
    row.keyword.uid = QStringLiteral("k%1").arg(index);
    row.keyword.appId = QStringLiteral("app");
    row.keyword.marketCode = market;
    row.keyword.phrase = phrase;
    row.keyword.proof = QStringLiteral("unchecked");
    row.keyword.note = QStringLiteral("+") + phrase;
    row.keyword.since = QDateTime(QDate(2026, 3, 1), QTime(12, 0));
    row.editSearch().day = QStringLiteral("2026-03-02");
    row.editSearch().dayBefore = QStringLiteral("2026-03-01");
    row.editSearch().rank = index + 1;
    row.editSearch().rankBefore = index + 3;
    row.answerSize = 50;
    // "r1" and "own" are the same ids main gives the rival and the app's store id in table mode;
    // change them together.
    row.editSearch().ranking = {QStringLiteral("other"), QStringLiteral("r1"), QStringLiteral("own")};
    row.builtIn.volume = 40 + index;
    return row;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: keyword_clipboard_probe phrases SEPARATOR PHRASE... | table PHRASE...\n");
        return 2;
    }
    std::vector<KeywordRow> rows;
    int count = 0;
    if (args[0] == QLatin1String("phrases")) {
        const auto separator = tryEnumFromName<ECopySeparator>(args[1]);
        if (!separator) {
            std::fprintf(stderr, "unknown separator\n");
            return 2;
        }
        // Phrases begin at argument 2, after mode and separator, so the first one gets index 2,
        // not 0.
        for (int i = 2; i < args.size(); ++i)
            rows.push_back(rowOf(args[i], QStringLiteral("us"), i));
        // Index 99 gives the repeated phrase a uid of its own, k99, in a short list. The check
        // matters because front() on an empty list is undefined, and a separator without phrases
        // does get here.
        if (!rows.empty())
            rows.push_back(rowOf(rows.front().keyword.phrase, QStringLiteral("de"), 99));
        count = copyPhrases(rows, *separator);
    } else if (args[0] == QLatin1String("table")) {
        for (int i = 1; i < args.size(); ++i)
            rows.push_back(rowOf(args[i], i % 2 ? QStringLiteral("us") : QStringLiteral("jp"), i));
        KeywordTableContext context;
        context.app.id = QStringLiteral("app");
        context.app.name = QStringLiteral("Own");
        context.app.storeId = QStringLiteral("own");
        AppCard rival;
        rival.id = QStringLiteral("r1");
        // Holds an equals sign, which spreadsheets read as the start of a formula, and double
        // quotes, so both pass through the table's text.
        rival.name = QStringLiteral("=Rival \"One\"");
        context.rivals.push_back(rival);
        count = copyTable(context, rows);
    } else {
        std::fprintf(stderr, "unknown mode\n");
        return 2;
    }
    std::printf("%d\n", count);
    // Standard output is block-buffered on a pipe, and the process stays alive from here on, so
    // without the flush a waiting reader would not see the count.
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[64];
        // Reading consumes the input; left unread, it would make the notifier fire again and
        // again. Bytes are ignored, and only end of input (0) or an error (below 0) ends the
        // program.
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            app.quit();
    });
    return app.exec();
}
