// The one-line label: its size follows its text and its digits' font, each change measured
// afresh, and a short width cuts the text with an ellipsis.
#include "app/ui/core/app_fonts.h"
#include "app/ui/keywords/line_label.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>

using namespace quorvel;

namespace {

QColor plainInk(const QWidget *)
{
    return Qt::black;
}

int advanceOf(const LogicalFont &font, const QString &text, const QWidget *at)
{
    return int(std::ceil(font.horizontalAdvance(text, at)));
}

} // namespace

TEST(LineLabel, ItsWidthFollowsEachChangeOfTextAndFont)
{
    registerAppFonts();
    QWidget window;
    auto *label = new LineLabel(QStringLiteral("Keywords"), 13, 500, &plainInk, &window);
    EXPECT_EQ(label->sizeHint().width(), advanceOf(label->logicalFont(), QStringLiteral("Keywords"), label));

    // Measured once, then asked again after each change: the old width must not stay.
    const QString longer = QStringLiteral("Keywords in United States and Germany");
    label->setText(longer);
    EXPECT_EQ(label->sizeHint().width(), advanceOf(label->logicalFont(), longer, label));
    EXPECT_GT(label->sizeHint().width(), advanceOf(label->logicalFont(), QStringLiteral("Keywords"), label));

    const QString digits = QStringLiteral("1111111111");
    label->setText(digits);
    const int proportional = label->sizeHint().width();
    label->setTabular(true);
    EXPECT_EQ(label->sizeHint().width(), advanceOf(label->logicalFont(), digits, label));
    EXPECT_NE(label->sizeHint().width(), proportional); // the tabular ones are wider than ones
}

TEST(LineLabel, AShortWidthCutsTheTextWithAnEllipsis)
{
    registerAppFonts();
    QWidget window;
    const QString text = QStringLiteral("No keywords in United States yet");
    auto *label = new LineLabel(text, 13, 400, &plainInk, &window);
    const int whole = label->sizeHint().width();
    label->resize(whole, label->sizeHint().height());
    EXPECT_EQ(label->shownText(), text);
    label->resize(whole / 2, label->sizeHint().height());
    const QString cut = label->shownText();
    EXPECT_TRUE(cut.endsWith(QStringLiteral("…")));
    EXPECT_TRUE(text.startsWith(cut.chopped(1)));
    EXPECT_LE(label->logicalFont().horizontalAdvance(cut, label), whole / 2);
    // Wide again, the whole text again.
    label->resize(whole + 10, label->sizeHint().height());
    EXPECT_EQ(label->shownText(), text);
}
