// The start-up with the screens' steps, as the app library runs it: the bundled faces,
// the app's style over every stock widget and the quit question in place once the start
// has run. The widgets probed here take no style of their own.
#include "app/app_start.h"

#include "app/core/lifecycle/quit_question.h"
#include "app/ui/controls/app_menu.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/shared/confirm_dialog.h"
#include "tests/app/core/startup/startup_fixture.h"

#include <QCheckBox>
#include <QDialog>
#include <QFontDatabase>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTest>
#include <QVBoxLayout>

using namespace quorvel;
using namespace quorvel::engine;
using namespace quorvel::test;

namespace {

class AppStartTest : public StartupTest
{
protected:
    // A window start through the product's screen steps; false when it did not finish.
    bool startWithScreens()
    {
        runner.answerValue("launchMode", EncodableValue("window"));
        StartupOptions options = testOptions();
        addScreenSteps(options);
        start(options);
        return startupOutcome() == StartupOutcome::finished;
    }
};

// The bar's arrow buttons as its style places them: both empty when it has none.
bool hasArrowButtons(QScrollBar *bar)
{
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.pageStep = bar->pageStep();
    option.sliderPosition = bar->value();
    option.sliderValue = bar->value();
    QStyle *style = bar->style();
    return !style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddLine, bar).isEmpty() ||
        !style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSubLine, bar).isEmpty();
}

// A window in the dark plain theme, as the root puts one in force.
struct DarkWindow
{
    DarkWindow()
    {
        ThemeScope::install(&widget, buildAppTheme(true, false));
        widget.setAutoFillBackground(true);
        QPalette palette = widget.palette();
        palette.setColor(QPalette::Window, paletteBackground(&widget));
        widget.setPalette(palette);
    }
    bool show(QSize size)
    {
        widget.resize(size);
        widget.show();
        return QTest::qWaitForWindowExposed(&widget);
    }
    QWidget widget;
};

} // namespace

TEST_F(AppStartTest, TheScreensBringTheFacesAndTheQuitDialog)
{
    ASSERT_TRUE(startWithScreens()) << startupFailure().toStdString();
    EXPECT_TRUE(QFontDatabase::families().contains(appFontFamily)) << "the bundled faces are registered";
    using Question = QCoro::Task<bool> (*)(ConfirmRequest);
    const Question *asked = quitQuestion().target<Question>();
    ASSERT_NE(asked, nullptr) << "a quit with running tasks asks the user";
    EXPECT_EQ(*asked, &confirmWithDialog);
}

TEST_F(AppStartTest, EveryScrollBarIsTheThinOneWithoutArrows)
{
    ASSERT_TRUE(startWithScreens()) << startupFailure().toStdString();

    // A plain dialog's scroll area.
    QDialog dialog;
    auto *area = new QScrollArea(&dialog);
    auto *tall = new QWidget;
    tall->setMinimumSize(200, 2000);
    area->setWidget(tall);
    (new QVBoxLayout(&dialog))->addWidget(area);
    dialog.resize(300, 240);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QScrollBar *dialogBar = area->verticalScrollBar();
    ASSERT_TRUE(dialogBar->isVisible());
    EXPECT_EQ(dialogBar->width(), 6);
    EXPECT_FALSE(hasArrowButtons(dialogBar));

    // A long menu of the app's.
    DarkWindow window;
    ASSERT_TRUE(window.show(QSize(400, 300)));
    QList<MenuEntry> entries;
    for (int i = 0; i < 60; ++i)
        entries.append({QStringLiteral("Entry %1").arg(i), i});
    auto picking = showMenuAt(&window.widget, entries, MenuAnchor{20, 20, 280, 260});
    MenuLayer *menu = MenuLayer::openIn(&window.widget);
    ASSERT_NE(menu, nullptr);
    QScrollBar *menuBar = menu->body()->scrollArea()->verticalScrollBar();
    ASSERT_TRUE(spinUntil([menuBar] { return menuBar->isVisible(); })) << "60 entries should not fit in 300";
    EXPECT_EQ(menuBar->width(), 6);
    EXPECT_FALSE(hasArrowButtons(menuBar));
    menu->dismiss();
}

TEST_F(AppStartTest, StockBoxesAndEditsInAThemedWindowTakeTheKitsForm)
{
    ASSERT_TRUE(startWithScreens()) << startupFailure().toStdString();
    DarkWindow window;
    auto *box = new QCheckBox(QStringLiteral("Ticked"), &window.widget);
    box->setChecked(true);
    box->move(10, 10);
    auto *edit = new QLineEdit(&window.widget);
    edit->setGeometry(10, 60, 160, 32);
    ASSERT_TRUE(window.show(QSize(200, 110)));

    QStyleOptionButton option;
    option.initFrom(box);
    const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    EXPECT_EQ(indicator.size(), QSize(16, 16));
    EXPECT_EQ(box->cursor().shape(), Qt::PointingHandCursor);
    const QImage shot = window.widget.grab().toImage();
    // The ticked box is filled with the inverted fill (#F7F7F7 in dark plain) near a corner.
    const QPoint corner = box->mapTo(&window.widget, indicator.topLeft() + QPoint(3, 3));
    EXPECT_EQ(QColor(shot.pixel(corner)), QColor(paletteInvertedFill(box)));
    // The edit is filled with the plain fill, white at 22/255 over the black page, in a
    // box of radius 10: its corner pixel is the page.
    EXPECT_EQ(qRed(shot.pixel(90, 76)), 22);
    EXPECT_EQ(qRed(shot.pixel(11, 61)), 0);
}
