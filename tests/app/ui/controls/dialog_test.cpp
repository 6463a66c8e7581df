// Dialogs in the window's overlay, driven by real keys and clicks: the text dialog's button
// order and enabling, Escape, what was typed surviving clicks, resizes and theme changes,
// the page blurred once behind, and a tall body scrolling inside the insets.
#include "control_probes.h"

#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/animation.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/glass/text_field.h"
#include "tests/support/test_support.h"

#include <QAccessible>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Starts the task and hands back a slot that is filled when it ends. The outer optional is empty
// while the dialog is open; the inner one is empty when it was dismissed without an answer. QCoro
// tasks start running at once, so the dialog is already open when this returns. The task and the
// slot are passed as parameters, not captured, because a coroutine keeps its parameters in its own
// frame while the lambda object is gone after the call. The shared pointer keeps the slot alive
// for whichever side finishes last.
template <typename T>
std::shared_ptr<std::optional<std::optional<T>>> collect(QCoro::Task<std::optional<T>> task)
{
    auto out = std::make_shared<std::optional<std::optional<T>>>();
    [](QCoro::Task<std::optional<T>> inner,
       std::shared_ptr<std::optional<std::optional<T>>> into) -> QCoro::Task<void> {
        *into = co_await std::move(inner);
    }(std::move(task), out);
    return out;
}

// The blanks and the line break around the instructions are there on purpose: the dialog must show
// them trimmed. The argument is the text the field starts with.
TextRequest renameRequest(QString text = {})
{
    return {QStringLiteral("Rename folder"),
            QStringLiteral("  Give the folder a new name.\n "),
            std::move(text),
            QStringLiteral("Folder name"),
            QStringLiteral("Rename"),
            QStringLiteral("Cancel")};
}

// scipy's exact Gaussian (edges repeated) of each premultiplied channel, A, R, G, B per pixel.
std::vector<float> exactGaussian(const QImage &image, double sigma)
{
    const QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.raw"));
    const QString out = dir.filePath(QStringLiteral("out.raw"));
    QFile file(in);
    // EXPECT and not ASSERT, because gtest's ASSERT returns without a value and this function must
    // return one. After a failure the code runs on, and a result of the wrong length is caught in
    // largestDifference().
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // Four bytes a pixel, row after row with no padding or header, which is why the width and
    // height go to the script as arguments. A 400 by 300 image makes 480,000 bytes.
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            const QRgb p = source.pixel(x, y);
            const char channels[4] = {char(qAlpha(p)), char(qRed(p)), char(qGreen(p)), char(qBlue(p))};
            file.write(channels, 4);
        }
    // Closing flushes the buffered bytes, so the script reads a complete file.
    file.close();
    QProcess python;
    python.start(QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                   : QStringLiteral("python3"),
                 {QStringLiteral(QUORVEL_SOURCE_DIR "/tests/app/ui/core/gaussian_reference.py"), in, out,
                  QString::number(source.width()), QString::number(source.height()), QString::number(sigma)});
    // Also false when the interpreter could not be started, not only after the 60 seconds.
    EXPECT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    QFile result(out);
    EXPECT_TRUE(result.open(QIODevice::ReadOnly));
    const QByteArray bytes = result.readAll();
    // One float for each input byte, in the machine's own byte order. The bytes are copied and not
    // cast, since the byte array promises no alignment for floats.
    std::vector<float> values(bytes.size() / sizeof(float));
    std::memcpy(values.data(), bytes.constData(), values.size() * sizeof(float));
    return values;
}

// The largest channel difference from the reference anywhere in the image.
double largestDifference(const QImage &image, const std::vector<float> &reference)
{
    const QImage ours = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A missing or short reference counts as the largest possible difference, so the caller's
    // bound fails and the loop below can't read past the end.
    if (reference.size() != size_t(ours.width()) * ours.height() * 4)
        return 255;
    double worst = 0;
    size_t i = 0;
    for (int y = 0; y < ours.height(); ++y)
        for (int x = 0; x < ours.width(); ++x) {
            const QRgb p = ours.pixel(x, y);
            // The same order as the bytes written in exactGaussian(), A, R, G, B; the running
            // index relies on it.
            for (const int v : {qAlpha(p), qRed(p), qGreen(p), qBlue(p)})
                worst = std::max(worst, std::abs(v - double(reference[i++])));
        }
    return worst;
}

// Hard edges for the blur to soften: thin stripes and a bright square up to the window's
// borders, where the blur repeats the edge.
class BusyPage : public QWidget
{
public:
    using QWidget::QWidget;
    // Counts paint events, so a test can tell whether the page was drawn again under an open
    // dialog.
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        ++paints;
        QPainter painter(this);
        // White stripes 7 wide start at 0, 14, 28 and so on across the top half, leaving gaps of
        // the same width.
        for (int x = 0; x < width(); x += 14)
            painter.fillRect(x, 0, 7, height() / 2, QColor(0xFF, 0xFF, 0xFF));
        painter.fillRect(0, height() - 40, 60, 40, QColor(0xFA, 0xCC, 0x15));
        painter.fillRect(width() / 2, height() / 2, width() / 2, height() / 2, QColor(0x38, 0x57, 0xF6));
    }
};

} // namespace

TEST(TextDialog, CancelFirstConfirmLastAndEnabledOnlyWithText)
{
    ThemedWindow window(true, true);
    ASSERT_TRUE(window.show(QSize(800, 600)));
    // An equal loop level after the call shows that askForText() returned without spinning an
    // event loop of its own; the answer arrives through the task instead.
    const int loopLevel = QThread::currentThread()->loopLevel();
    auto result = collect(askForText(window.widget(), renameRequest()));
    EXPECT_EQ(QThread::currentThread()->loopLevel(), loopLevel);
    DialogLayer *layer = DialogLayer::openIn(window.widget());
    ASSERT_NE(layer, nullptr);
    EXPECT_FALSE(result->has_value());
    auto *cancel = layer->findChild<PillButton *>(QStringLiteral("cancelButton"));
    auto *confirm = layer->findChild<PillButton *>(QStringLiteral("confirmButton"));
    auto *field = layer->findChild<TextField *>(QStringLiteral("dialogField"));
    auto *instructions = layer->findChild<QLabel *>(QStringLiteral("instructions"));
    ASSERT_TRUE(cancel && confirm && field && instructions);
    EXPECT_EQ(instructions->text(), QStringLiteral("Give the folder a new name."));
    // Both positions are mapped to the layer, since a widget's own x counts from its parent and
    // the two could not be compared otherwise.
    EXPECT_LT(cancel->mapTo(layer, QPoint()).x(), confirm->mapTo(layer, QPoint()).x());
    EXPECT_EQ(layer->dialog()->actions().last(), confirm);
    EXPECT_TRUE(layer->panelRect().contains(confirm->mapTo(layer, confirm->rect().center())));

    EXPECT_FALSE(confirm->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), field);
    QTest::keyClicks(field, QStringLiteral("   "));
    EXPECT_FALSE(confirm->isEnabled()) << "blanks only would give an empty name";
    // Return must obey the same rule as the button: with only blanks in the field it gives no
    // answer and leaves the dialog open.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(result->has_value());
    QTest::mouseClick(confirm, Qt::LeftButton, {}, confirm->rect().center());
    // Gives a wrongly accepted click time to deliver its answer before the slot is checked.
    QTest::qWait(10);
    EXPECT_FALSE(result->has_value());

    // The field now holds "   Travel  " with the blanks typed earlier, so the expected "Travel"
    // shows trimming at both ends.
    QTest::keyClicks(field, QStringLiteral("Travel  "));
    EXPECT_TRUE(confirm->isEnabled());
    QTest::mouseClick(confirm, Qt::LeftButton, {}, confirm->rect().center());
    ASSERT_TRUE(spinUntil([&] { return result->has_value(); }));
    // The first star follows the shared pointer and the second opens the outer optional, which
    // leaves the inner one to compare.
    EXPECT_EQ(**result, QStringLiteral("Travel"));
}

TEST(TextDialog, ReturnConfirmsAndEscapeOrCancelGivesNothing)
{
    // Every case starts with "Games" in the field. Return gives it back without any typing, while
    // Escape and Cancel must give nullopt and not the text.
    const struct
    {
        const char *name;
        std::function<void(DialogLayer *)> act;
        std::optional<QString> expected;
    } cases[] = {
        {"return", [](DialogLayer *layer) { QTest::keyClick(layer->findChild<TextField *>(), Qt::Key_Return); },
         QStringLiteral("Games")},
        {"escape", [](DialogLayer *layer) { QTest::keyClick(layer->findChild<TextField *>(), Qt::Key_Escape); },
         std::nullopt},
        {"cancel",
         [](DialogLayer *layer) {
             auto *cancel = layer->findChild<PillButton *>(QStringLiteral("cancelButton"));
             QTest::mouseClick(cancel, Qt::LeftButton, {}, cancel->rect().center());
         },
         std::nullopt},
    };
    for (const auto &c : cases) {
        ThemedWindow window(false, false);
        ASSERT_TRUE(window.show(QSize(800, 600)));
        auto result = collect(askForText(window.widget(), renameRequest(QStringLiteral("Games"))));
        DialogLayer *layer = DialogLayer::openIn(window.widget());
        ASSERT_NE(layer, nullptr) << c.name;
        c.act(layer);
        ASSERT_TRUE(spinUntil([&] { return result->has_value(); })) << c.name;
        EXPECT_EQ(**result, c.expected) << c.name;
        // The answer and the removal of the layer are waited for separately, as the layer need not
        // be gone at the moment the answer arrives.
        EXPECT_TRUE(spinUntil([&] { return !DialogLayer::openIn(window.widget()); })) << c.name;
    }
}

TEST(TextDialog, WhatWasTypedSurvivesClicksBesideResizesAndThemeChanges)
{
    ThemedWindow window(true, false);
    ASSERT_TRUE(window.show(QSize(800, 600)));
    auto result = collect(askForText(window.widget(), renameRequest()));
    DialogLayer *layer = DialogLayer::openIn(window.widget());
    ASSERT_NE(layer, nullptr);
    auto *field = layer->findChild<TextField *>(QStringLiteral("dialogField"));
    QTest::keyClicks(field, QStringLiteral("Summer sale"));
    // "Summer sale" has 11 characters, so two steps left put the cursor at 9. A position away from
    // the end shows that the field was kept and not just refilled with its text.
    QTest::keyClick(field, Qt::Key_Left);
    QTest::keyClick(field, Qt::Key_Left);

    // A click on the layer beside the panel must neither close the dialog nor take the focus from
    // the field.
    QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(10, 10));
    window.widget()->resize(640, 480);
    ThemeScope::install(window.widget(), buildAppTheme(false, true));
    QTest::qWait(20);

    // The same layer, not merely an open one. This is asserted before the field is used again,
    // because a rebuilt layer would leave that pointer dangling.
    ASSERT_EQ(DialogLayer::openIn(window.widget()), layer) << "still open";
    EXPECT_EQ(field->text(), QStringLiteral("Summer sale"));
    EXPECT_EQ(field->cursorPosition(), 9);
    EXPECT_EQ(QApplication::focusWidget(), field)
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
    EXPECT_FALSE(result->has_value());
    EXPECT_TRUE(QRect(0, 0, 640, 480).contains(layer->panelRect()));
    // The dialog follows the theme of the window it was opened in.
    EXPECT_TRUE(themeOf(layer->dialog()).isGlass());
    // Each test ends its dialog and waits for the answer, so no task is left waiting when the
    // window is destroyed.
    QTest::keyClick(field, Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return result->has_value(); }));
}

TEST(AppDialog, ThePageBehindIsBlurredOnceWithinTwoLevelsOfAnExactGaussian)
{
    ThemedWindow window(true, true);
    auto *page = new BusyPage(window.widget());
    page->setGeometry(0, 0, 400, 300);
    new QLabel(QStringLiteral("A busy page behind the dialog"), page);
    ASSERT_TRUE(window.show(QSize(400, 300)));
    // Grabbed before the dialog opens: afterwards a grab would include the layer, and this image
    // must be the unblurred input of the reference.
    const QImage before = window.widget()->grab().toImage();

    auto *dialog = new AppDialog(QStringLiteral("About"), new QLabel(QStringLiteral("Body")), 240);
    auto result = collect(showDialog(window.widget(), dialog));
    DialogLayer *layer = DialogLayer::openIn(window.widget());
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->backdrop().size(), before.size());
    // The whole page, its edges included, within the kit's own bound of the exact blur.
    EXPECT_LE(largestDifference(layer->backdrop(), exactGaussian(before, AppDialog::backdropBlur)), 2.0);
    saveShot(layer->backdrop(), QStringLiteral("dialog_backdrop"));
    // Qt gives an image a new cache key when its pixels are modified, so an unchanged key after
    // two grabs shows the backdrop was neither replaced nor redrawn.
    const qint64 key = layer->backdrop().cacheKey();
    window.grab();
    layer->update();
    window.grab();
    EXPECT_EQ(layer->backdrop().cacheKey(), key) << "painting again blurs nothing again";
    // Outside the panel the window shows the blurred page.
    const QImage shot = window.grab();
    // The panel is 240 wide and centred in 400, covering x from 80 to 319, so all three points lie
    // beside it. The last one falls in the page's yellow square, where a blurred strong colour is
    // expected.
    for (const QPoint at : {QPoint(2, 2), QPoint(397, 297), QPoint(30, 280)})
        EXPECT_EQ(shot.pixel(at), layer->backdrop().pixel(at)) << at.x() << "," << at.y();

    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(dialog);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Dialog);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("About"));
    QTest::keyClick(layer, Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return result->has_value(); }));
    // The outer optional is set because the dialog has ended; the inner one is empty because
    // Escape chose nothing.
    EXPECT_FALSE(result->value().has_value());
}

TEST(AppDialog, AFrameWhileOpenLaysDownTheKeptPageWithoutPaintingThePage)
{
    ThemedWindow window(true, true);
    auto *page = new BusyPage(window.widget());
    page->setGeometry(0, 0, 400, 300);
    ASSERT_TRUE(window.show(QSize(400, 300)));
    auto *dialog = new AppDialog(QStringLiteral("About"), new QLabel(QStringLiteral("Body")), 240);
    auto result = collect(showDialog(window.widget(), dialog));
    DialogLayer *layer = DialogLayer::openIn(window.widget());
    ASSERT_NE(layer, nullptr);
    // Lets the paints still pending from opening run first, so they are not counted as repaints
    // below.
    QApplication::processEvents();

    const int paintsWhenOpened = page->paints;
    const QImage shot = window.grab();
    // Unlike update(), repaint() draws before it returns, so the count can be read on the next
    // line.
    window.widget()->repaint();
    EXPECT_EQ(page->paints, paintsWhenOpened) << "the page under the kept blur is not painted again";
    EXPECT_EQ(shot.pixel(QPoint(5, 5)), layer->backdrop().pixel(QPoint(5, 5)));

    QTest::keyClick(layer, Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return result->has_value(); }));
    window.widget()->repaint();
    EXPECT_GT(page->paints, paintsWhenOpened) << "once closed, the page paints again";
}

TEST(AppDialog, ATallBodyScrollsInsideTheInsets)
{
    ThemedWindow window(false, false);
    ASSERT_TRUE(window.show(QSize(600, 400)));
    auto *body = new QWidget;
    body->setMinimumHeight(2000);
    auto result = collect(showDialog(window.widget(), new AppDialog(QStringLiteral("Long"), body, 300)));
    DialogLayer *layer = DialogLayer::openIn(window.widget());
    ASSERT_NE(layer, nullptr);
    // Centred across: (600 - 300) / 2 = 150. The body asks for 2000, so the height is capped at
    // the window less an inset of 24 above and below: 400 - 48 = 352.
    EXPECT_EQ(layer->panelRect(), QRect(150, 24, 300, 352));
    // The scroll bar's range is read only after the event loop has had time to lay out the body.
    QTest::qWait(10);
    EXPECT_GT(layer->dialog()->bodyScroll()->verticalScrollBar()->maximum(), 0);
    QTest::keyClick(layer, Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return result->has_value(); }));
}

TEST(AppDialog, AChangeOfInsetsMovesThePanelOver100Milliseconds)
{
    // A panel wider than the room, so its width shows the insets kept: 800 less both sides.
    const struct
    {
        bool reduced;
        qint64 at;
        int width;
    } cases[] = {
        {false, 0, 752}, {false, 50, 652}, {false, 99, 554}, {false, 100, 552}, {false, 400, 552}, {true, 0, 552},
    };
    for (const auto &item : cases) {
        SCOPED_TRACE(testing::Message() << (item.reduced ? "reduced motion, " : "") << item.at << " ms");
        setReducedMotion(item.reduced);
        ThemedWindow window(true, false);
        ASSERT_TRUE(window.show(QSize(800, 600)));
        auto result =
            collect(showDialog(window.widget(), new AppDialog(QStringLiteral("Wide"), new QWidget, 780, 200)));
        DialogLayer *layer = DialogLayer::openIn(window.widget());
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->panelRect().width(), 752);
        layer->setInsets(QMargins(124, 24, 124, 24));
        EXPECT_EQ(layer->insets(), QMargins(124, 24, 124, 24));
        window.advance(item.at);
        EXPECT_EQ(layer->panelRect().width(), item.width);
        // Still centred in the window, and the glass drawn where the panel now is.
        EXPECT_EQ(layer->panelRect().center().x(), 399);
        // The dialog widget is larger than the panel by the room for its shadow, which is taken
        // off before comparing.
        EXPECT_EQ(layer->dialog()->geometry().marginsRemoved(layer->dialog()->shadowMargins()), layer->panelRect());
        QTest::keyClick(layer, Qt::Key_Escape);
        ASSERT_TRUE(spinUntil([&] { return result->has_value(); }));
    }
    // The setting outlives the window, so the last case's value is switched off for the tests that
    // follow.
    setReducedMotion(false);
}

TEST(AppDialog, AChangeDuringAChangeStartsWhereThePanelIs)
{
    ThemedWindow window(true, false);
    ASSERT_TRUE(window.show(QSize(800, 600)));
    auto result = collect(showDialog(window.widget(), new AppDialog(QStringLiteral("Wide"), new QWidget, 780, 200)));
    DialogLayer *layer = DialogLayer::openIn(window.widget());
    ASSERT_NE(layer, nullptr);
    layer->setInsets(QMargins(124, 24, 124, 24));
    window.advance(50);
    ASSERT_EQ(layer->panelRect().width(), 652);
    // Back to the first insets: from 74 a side, not from 124 or 24.
    layer->setInsets(QMargins(24, 24, 24, 24));
    // Setting new insets must not make the panel jump: with no time passed it still has the width
    // it had in mid-change.
    EXPECT_EQ(layer->panelRect().width(), 652);
    window.advance(50);
    // The way back takes a full 100 ms of its own, from 74 to 24 a side. Halfway the inset is 49,
    // so the width is 800 - 98 = 702.
    EXPECT_EQ(layer->panelRect().width(), 702);
    window.advance(50);
    EXPECT_EQ(layer->panelRect().width(), 752);
    QTest::keyClick(layer, Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return result->has_value(); }));
}
