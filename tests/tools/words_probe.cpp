// words_probe WORDS.tsv
//
// Prints, for each row of a table of titles and phrases (title, subtitle,
// keyword field, phrase, store), every step of the phrase matching: fold,
// squeeze, words, keys and the unspaced flag of the title and the phrase, then
// whether the title holds the phrase whole, all its words, starts with it, the
// relevance and the spot in a listing of those texts. tests/tools/words_peer.py
// prints the same from Python's Unicode tables.
#include "app/keywords/matching/phrase_matching.h"
#include "app/keywords/matching/phrase_text.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <cstdio>

namespace {

using namespace quorvel;

// Invisible characters are written as \uXXXX or \UXXXXXXXX in the table.
QString unescape(const QString &cell)
{
    static const QRegularExpression escape(QStringLiteral("\\\\u([0-9A-Fa-f]{4})|\\\\U([0-9A-Fa-f]{8})"));
    QString out;
    qsizetype last = 0;
    for (auto matches = escape.globalMatch(cell); matches.hasNext();) {
        const QRegularExpressionMatch match = matches.next();
        out += cell.mid(last, match.capturedStart() - last);
        const QString digits = match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
        const char32_t point = char32_t(digits.toUInt(nullptr, 16));
        out += QString::fromUcs4(&point, 1);
        last = match.capturedEnd();
    }
    return out + cell.mid(last);
}

const char *flag(bool value)
{
    return value ? "1" : "0";
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: words_probe WORDS.tsv\n", stderr);
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    QTextStream out(stdout);
    int number = 0;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        QStringList cells = line.split(QLatin1Char('\t'));
        while (cells.size() < 5)
            cells.append(QString());
        const QString title = unescape(cells[0]);
        const QString subtitle = unescape(cells[1]);
        const QString field = unescape(cells[2]);
        const QString phrase = unescape(cells[3]);
        const EStore store = tryEnumFromName<EStore>(cells[4]).value_or(EStore::appStore);
        PhraseMatchCache cache;
        out << "row " << ++number << "\n";
        for (const QString &text : {title, phrase}) {
            out << "fold\t" << foldText(text) << "\n";
            out << "squeeze\t" << squeezeText(text) << "\n";
            out << "words\t" << cache.wordsOfText(text).toStringList().join(QLatin1Char(' ')) << "\n";
            out << "keys\t" << cache.matchKeysOf(text).toStringList().join(QLatin1Char(' ')) << "\n";
            out << "unspaced\t" << flag(cache.isUnspacedScriptText(text)) << "\n";
        }
        out << "whole\t" << flag(fieldHasPhrase(title, phrase, cache)) << "\n";
        out << "all\t" << flag(textHasAllWords(title + QLatin1Char(' ') + subtitle, phrase, cache)) << "\n";
        out << "starts\t" << flag(titleStartsWithPhrase(title, phrase, cache)) << "\n";
        out << "relevance\t" << QString::number(titleRelevance(cache, title, phrase, store, subtitle), 'g', 6) << "\n";
        // A listing of the row's texts in a market of its store, the field as its third field.
        StoreListing listing;
        listing.marketCode = store == EStore::appStore ? QStringLiteral("us")
            : store == EStore::googlePlay              ? QStringLiteral("gp-us")
                                                       : QStringLiteral("rs-ru");
        listing.name = title;
        listing.subtitle = subtitle;
        (store == EStore::appStore ? listing.keywords : listing.description) = field;
        out << "spot\t" << enumName(phraseSpotInListing(listing, phrase, &cache)) << "\n";
    }
    return 0;
}
