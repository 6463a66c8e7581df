// A settings text's widest word, measured from its shaped line, against the cursor of that
// line read at every place it may break: the app's texts in both languages at the sizes the
// rows draw them, and texts of ligatures, marks, other scripts and fonts.

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/settings_page/wrapped_text.h"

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
