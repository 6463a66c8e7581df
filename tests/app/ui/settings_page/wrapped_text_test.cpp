// A settings text's widest word, measured from its shaped line, against the cursor of that
// line read at every place it may break: the app's texts in both languages at the sizes the
// rows draw them, and texts of ligatures, marks, other scripts and fonts.

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/wrapped_text.h"

#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace quorvel;

namespace {

// The widest stretch read from the cursor of the text's line, at every line break.
double cursorWidestWord(const QString &text, const LogicalFont &font)
{
    QTextLayout layout(text, font.font());
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (!line.isValid())
        return 0;
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    double widest = 0;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    int from = 0;
    for (qsizetype at = breaks.toNextBoundary(); at >= 0; at = breaks.toNextBoundary()) {
        int end = int(at);
        while (end > from && text.at(end - 1).isSpace())
            --end;
        if (end > from)
            widest = std::max(widest, std::abs(line.cursorToX(end) - line.cursorToX(from)));
        from = int(at);
    }
    return widest * font.scale();
}

struct Face
{
    double pixels;
    int weight;
};

// The sizes the rows and labels draw their texts at, a fractional one among them.
const Face faces[] = {{13, 500}, {12, 400}, {12.5, 400}, {15, 600}};

int expectSameWidestWords(const QList<QString> &texts)
{
    int measured = 0;
    for (const Face &face : faces) {
        const LogicalFont font(face.pixels, face.weight);
        WrappedText::forgetKeptMeasures();
        for (const QString &text : texts) {
            WrappedText wrapped(face.pixels, face.weight, 1);
            wrapped.setText(text);
            EXPECT_EQ(wrapped.widestWord(), cursorWidestWord(text, font))
                << text.toStdString() << " at " << face.pixels << " px, weight " << face.weight;
            ++measured;
        }
    }
    return measured;
}

QList<QString> tableTexts(const texts::Translations &table)
{
    QList<QString> all;
    for (int i = 0; i < texts::textKeyCount; ++i) {
        const QString text = table.text(texts::TextKey(i));
        if (!text.isEmpty())
            all.append(text);
    }
    return all;
}

} // namespace

TEST(WrappedTextWidestWord, MatchesTheLineCursorForEveryTextOfBothTables)
{
    const std::unique_ptr<texts::Translations> russian = texts::makeTranslationTable(texts::AppLocale::ru);
    ASSERT_NE(russian, nullptr);
    QList<QString> all = tableTexts(texts::TranslationSettings::instance().englishTable());
    all += tableTexts(*russian);
    ASSERT_GT(all.size(), 4000);
    EXPECT_EQ(expectSameWidestWords(all), all.size() * int(std::size(faces)));
}

TEST(WrappedTextWidestWord, MatchesTheLineCursorWhereGlyphsAreNotOnePerCharacter)
{
    const QList<QString> texts = {
        QStringLiteral("office affluent fjord"), // ligatures
        QStringLiteral("e\u0301cole re\u0301sume\u0301 plain"), // combining marks
        QStringLiteral("na\u00efve caf\u00e9 \u00e0 la carte"), // precomposed letters
        QStringLiteral("smile \U0001F600\U0001F600 wide"), // surrogate pairs, another font
        QStringLiteral("\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645"), // right to left
        QStringLiteral("mixed \u05E9\u05DC\u05D5\u05DD text here"), // both directions
        QStringLiteral("\u4E2D\u6587\u6587\u672C mixed"), // breaks between every ideograph
        QStringLiteral("soft\u00ADhyphen\u00ADated longer"), // soft hyphens
        QStringLiteral("  leading and trailing  "),
        QStringLiteral("WAVE Type AV To"), // kerning pairs
        QStringLiteral("https://example.org/a/very/long/path?query=1"),
    };
    EXPECT_EQ(expectSameWidestWords(texts), texts.size() * int(std::size(faces)));
}

namespace {

// The height of the text laid out broken at the width, as a label lays it out: in the
// larger font, the width scaled up and the lines' heights scaled down.
double layoutHeight(const QString &text, const LogicalFont &font, double lineHeight, int width)
{
    QTextLayout layout(text, font.font());
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width / font.scale());
        line.setPosition(QPointF(0, y));
        y += line.height() * lineHeight;
    }
    layout.endLayout();
    return y * font.scale();
}

// Each text's height at widths that break it into a few lines and into many, against the
// text laid out at each; the count of texts that took two lines or more at one of them.
int expectSameHeights(const QList<QString> &texts, double pixels, int weight, double lineHeight)
{
    const LogicalFont font(pixels, weight);
    WrappedText::forgetKeptMeasures();
    int broken = 0;
    for (const QString &text : texts) {
        WrappedText wrapped(pixels, weight, lineHeight);
        wrapped.setText(text);
        const double natural = wrapped.naturalWidth();
        bool wraps = false;
        for (const double share : {0.93, 0.71, 0.52, 0.33, 0.18}) {
            const int width = std::max(int(wrapped.widestWord()) + 1, int(natural * share));
            const double expected = layoutHeight(text, font, lineHeight, width);
            EXPECT_EQ(wrapped.heightAt(width), expected)
                << text.toStdString() << " at " << width << ", " << pixels << " px, weight " << weight;
            wraps = wraps || expected > wrapped.oneLineHeight() * 1.5;
        }
        broken += wraps ? 1 : 0;
    }
    return broken;
}

} // namespace

TEST(WrappedTextHeight, MatchesTheLayoutForEveryTextOfBothTablesAtEveryWidth)
{
    const std::unique_ptr<texts::Translations> russian = texts::makeTranslationTable(texts::AppLocale::ru);
    ASSERT_NE(russian, nullptr);
    QList<QString> all = tableTexts(texts::TranslationSettings::instance().englishTable());
    all += tableTexts(*russian);
    // The notes and intros (12.5 at 1.45), the rows' texts (13), the headings (15, 600).
    EXPECT_GT(expectSameHeights(all, 12.5, 400, 1.45), 2000);
    EXPECT_GT(expectSameHeights(all, 13, 500, 1), 2000);
    EXPECT_GT(expectSameHeights(all, 15, 600, 1.3), 2000);
}

TEST(WrappedTextHeight, MatchesTheLayoutForTextsOfOtherScriptsBlanksAndBreaks)
{
    const QList<QString> texts = {
        QStringLiteral("office affluent fjord office affluent fjord"),
        QStringLiteral("e\u0301cole re\u0301sume\u0301 plain e\u0301cole re\u0301sume\u0301"),
        QStringLiteral("smile \U0001F600\U0001F600 wide smile \U0001F600 wide"),
        QStringLiteral("mixed \u05E9\u05DC\u05D5\u05DD text here and \u05E9\u05DC\u05D5\u05DD more"),
        QStringLiteral("\u4E2D\u6587\u6587\u672C\u4E2D\u6587\u6587\u672C mixed \u4E2D\u6587\u6587\u672C"),
        QStringLiteral("soft\u00ADhyphen\u00ADated longer soft\u00ADhyphen\u00ADated"),
        QStringLiteral("  leading and   many   blanks and trailing  "),
        QStringLiteral("no\u00A0break\u00A0spaces\u00A0hold words\u00A0together here"),
        QStringLiteral("tab\there and\u2028a separator and more words"),
        QStringLiteral("a long-hyphenated/slashed-path word: the end !"),
        QStringLiteral("https://example.org/a/very/long/path?query=1 and words"),
        QStringLiteral("WAVE Type AV To WAVE Type AV To WAVE Type AV To"),
    };
    expectSameHeights(texts, 12.5, 400, 1.45);
    EXPECT_GT(expectSameHeights(texts, 15, 600, 1), 8);
}
