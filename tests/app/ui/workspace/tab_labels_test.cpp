// The workspace header's tab strip at the widths a page gets (beside the chat, alone, on a
// wide window) in both languages: the strip takes the widest form that fits, and every
// label it shows is drawn whole, its ink as wide as the text drawn alone.
#include "app/texts/translation_settings.h"
#include "app/ui/controls/segmented_choice.h"
#include "app/ui/workspace/workspace_header.h"
#include "app/ui/workspace/workspace_scan_control.h"
#include "tests/app/ui/workspace/page_world.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// How far a pixel is from another, by the largest channel difference.
int distance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// The first and last columns of the band whose pixels stand out from the ground, or
// nothing when none does.
std::optional<std::pair<int, int>> inkColumns(const QImage &image, const QRect &band, QRgb ground)
{
    std::optional<std::pair<int, int>> found;
    for (int x = band.left(); x <= band.right(); ++x)
        for (int y = band.top(); y <= band.bottom(); ++y)
            if (distance(image.pixel(x, y), ground) > 60) {
                found = found ? std::pair{found->first, x} : std::pair{x, x};
                break;
            }
    return found;
}

// The ink width of the label drawn alone in the tabs' style, colour and ground.
int inkWidthAlone(const QString &label, QRgb colour, QRgb ground)
{
    const LogicalFont &font = choiceLabelStyle(false);
    const int width = int(std::ceil(font.horizontalAdvance(label))) + 20;
    QImage image(width, 40, QImage::Format_ARGB32);
    image.fill(ground);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QColor::fromRgb(colour));
        font.drawText(painter, QPointF(10, 28), label);
    }
    const auto columns = inkColumns(image, image.rect(), ground);
    return columns ? columns->second - columns->first + 1 : 0;
}

TEST(WorkspaceTabLabels, NoLabelIsCutAtTheUsualHeaderWidthsInEitherLanguage)
{
    for (const texts::AppLocale language : {texts::AppLocale::en, texts::AppLocale::ru}) {
        SCOPED_TRACE(int(language));
        PageWorld p;
        // After the services start, which apply the stored language.
        QCoro::waitFor(texts::TranslationSettings::instance().setAppLanguage(language));
        const TrackedApp app = addStoreApp(p.w, "a", "1234567890", {"us", "gb"});
        ASSERT_TRUE(p.open(app, QSize(1400, 760)));
        WorkspaceHeader *header = p.page->header();
        for (const int width : {718, 1000, 1400}) {
            SCOPED_TRACE(width);
            p.window.widget()->resize(width, 760);
            QCoreApplication::processEvents();
            p.window.advance(1000); // the labels' reveal runs to its end
            ASSERT_EQ(header->width(), width);
            SegmentedChoice *strip = header->tabStrip();
            ASSERT_NE(strip, nullptr);

            // The widest form that fits the strip's room.
            const double room = strip->width() - 2 * PressableControl::haloMargin;
            const ChoiceStripWidths widths = strip->widths();
            EXPECT_GE(room, widths.narrow);
            if (strip->form() != ChoiceForm::wide)
                EXPECT_GT(widths.wide, room);
            if (strip->form() == ChoiceForm::narrow)
                EXPECT_GT(widths.middle, room);

            QWidget *window = p.window.widget();
            const QImage shot = p.window.grab();
            const QRect stripRect(strip->mapTo(window, QPoint(0, 0)), strip->size());
            const QRect scanRect(header->scanControl()->mapTo(window, QPoint(0, 0)), header->scanControl()->size());
            int labelsShown = 0;
            for (const EWorkspaceTab tab : header->shownTabs()) {
                SegmentTab *button = header->tabButton(tab);
                ASSERT_NE(button, nullptr);
                const QString label = button->option().label;
                SCOPED_TRACE(label.toStdString());
                const QRect box = button->boxRect().toAlignedRect().translated(button->mapTo(window, QPoint(0, 0)));
                // Whole inside the strip, clear of the scan control and the window's edge.
                EXPECT_TRUE(stripRect.contains(box));
                EXPECT_LT(box.right(), scanRect.left());
                EXPECT_LE(box.right(), window->width());
                if (!button->isLabelShown())
                    continue;
                ++labelsShown;
                // The label ends the padding before the box's end; its ink is the text's.
                const double padding = choiceLabelPadding(false);
                const int advance = int(std::ceil(choiceLabelStyle(false).horizontalAdvance(label)));
                const int end = box.right() - int(padding);
                const QRect band(end - advance - 2, box.top() + 4, advance + 5, box.height() - 8);
                const QRgb ground = shot.pixel(box.right() - 3, box.center().y());
                const auto ink = inkColumns(shot, band, ground);
                ASSERT_TRUE(ink.has_value());
                const int expected = inkWidthAlone(label, button->foreground().rgb(), ground);
                EXPECT_NEAR(ink->second - ink->first + 1, expected, 1);
            }
            // The current tab's label shows at least.
            EXPECT_GE(labelsShown, 1);
            EXPECT_TRUE(header->tabButton(EWorkspaceTab::keywords)->isLabelShown());
            saveShot(shot, QStringLiteral("workspace_tabs_%1_%2").arg(int(language)).arg(width));
        }
    }
    QCoro::waitFor(texts::TranslationSettings::instance().setAppLanguage(texts::AppLocale::en));
}

} // namespace
