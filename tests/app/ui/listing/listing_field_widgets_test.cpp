// The widgets the drafts tab shows a listing with, offscreen: a field row's counter in
// code points against its store's limit and its colours, its findings and its copy by
// click and key, drawn as the grid of labels it replaced; the preview of the listing now
// with its placeholders; and the held count of the open app's listing over real tracked
// keywords in a real database file.
#include "app/core/db/keyword_stores.h"
#include "app/keywords/listings/listing_check.h"
#include "app/keywords/listings/listing_field_issues.h"
#include "app/keywords/listings/listing_held_count.h"
#include "app/keywords/listings/listing_issue_text.h"
#include "app/keywords/listings/listing_limits.h"
#include "app/keywords/listings/listing_markets.h"
#include "app/sources/routing/listing_field_labels.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/label_metrics.h"
#include "app/ui/core/theme.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/listing/cut_text_label.h"
#include "app/ui/listing/listing_field_row.h"
#include "app/ui/listing/text_in_lines.h"
#include "app/ui/listing/listing_now_preview.h"
#include "app/ui/listing/steady_label.h"
#include "tests/app/keywords/listings/listing_page_world.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QLabel>
#include <QTest>
#include <QTextDocument>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Only these three members are set. A finding whose text quotes a length and a limit needs them
// filled in afterwards, as the painting test does. An empty field means the finding belongs to no
// single field, and so to no row.
ListingFinding finding(EListingIssueKind kind, EListingSeverity severity, std::optional<EListingField> field)
{
    ListingFinding issue;
    issue.kind = kind;
    issue.severity = severity;
    issue.field = field;
    return issue;
}

// The rocket is one code point but two UTF-16 units, so emoji(5) has a QString size of 10. A
// counter that used size() would show 10/30 where the tests expect 5/30.
QString emoji(int n)
{
    QString text;
    for (int i = 0; i < n; ++i)
        text += QStringLiteral("\U0001F680");
    return text;
}

// The row as a grid of widgets: the label, the value, the counter and the copy button
// over a column of finding lines; what the painted row must look like.
QWidget *gridRow(const QString &label, const QString &value, std::optional<int> limit,
                 const QList<ListingFinding> &issues, EStore store, QWidget *parent)
{
    auto *row = new QWidget(parent);
    // Plain text format keeps markup characters in a value literal, as the row must show them. The
    // colour goes into each label's own palette under WindowText, the role a QLabel draws its text
    // with.
    const auto plain = [row](const QString &text, const QColor &colour) {
        auto *piece = new QLabel(text, row);
        piece->setTextFormat(Qt::PlainText);
        QPalette colours = piece->palette();
        colours.setColor(QPalette::WindowText, colour);
        piece->setPalette(colours);
        return piece;
    };
    auto *grid = new QGridLayout(row);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(4);
    QLabel *name = plain(label, paletteMuted(row));
    name->setFixedWidth(ListingFieldRow::labelWidth);
    name->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(name, 0, 0);
    QLabel *text = plain(value, paletteText(row));
    // The name lets the painting test find this label among the others and give it the shortened
    // text when the row cuts a long value.
    text->setObjectName(QStringLiteral("referenceValue"));
    QFont medium = text->font();
    medium.setWeight(QFont::Medium);
    text->setFont(medium);
    text->setWordWrap(true);
    // A plain label until the pointer comes, as the row's value; tabs need a document at once.
    if (value.contains('\t'))
        text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    grid->addWidget(text, 0, 1);
    grid->setColumnStretch(1, 1);
    if (limit) {
        // Counted in code points like the row's own counter, and coloured low only when strictly
        // above the limit: 30/30 stays muted and 31/30 does not. An empty value with a limit still
        // gets its counter, for example 0/100.
        const int count = codePointLength(value);
        QLabel *counter = plain(QString::number(count) + '/' + QString::number(*limit),
                                count > *limit ? paletteScoreLow(row) : paletteMuted(row));
        counter->setAlignment(Qt::AlignRight | Qt::AlignTop);
        grid->addWidget(counter, 0, 2);
    }
    if (!value.isEmpty()) {
        PillButtonOptions small;
        small.padding = QMarginsF(8, 3, 8, 3);
        // The button is here for its looks and size only, so its handler does nothing. An empty
        // value gets none, which also leaves column 3 without width.
        grid->addWidget(new PillButton(
                            "Copy", [] {}, small, row),
                        0, 3, Qt::AlignTop);
    }
    if (!issues.isEmpty()) {
        auto *lines = new QVBoxLayout;
        lines->setSpacing(4);
        for (const ListingFinding &issue : issues)
            lines->addWidget(new ListingFindingLine(issue, store, row));
        // Row 1 from column 1 over three columns: the findings begin at the value's left edge and
        // may run on below the counter and the copy button, while the space under the label stays
        // empty.
        grid->addLayout(lines, 1, 1, 1, 3);
    }
    return row;
}

} // namespace

TEST(ListingFieldRow, CountsCodePointsAgainstTheStoresLimitAndTurnsOnlyAboveIt)
{
    struct Case
    {
        const char *name;
        EStore store;
        QString value;
        QString counter;
        bool low;
    };
    // The limits come from the store, so fifty letters fit RuStore while thirty-one are too many
    // for the App Store. The emoji cases tell code points from UTF-16 units: 31 rockets are 62
    // units but must read 31/30.
    const std::vector<Case> cases{
        {"App Store name at its limit", EStore::appStore, QString(30, QLatin1Char('a')), "30/30", false},
        {"one over", EStore::appStore, QString(31, QLatin1Char('a')), "31/30", true},
        {"five astral emoji count five", EStore::appStore, emoji(5), "5/30", false},
        {"RuStore takes fifty", EStore::ruStore, QString(50, QLatin1Char('a')), "50/50", false},
        {"Google Play name over", EStore::googlePlay, emoji(31), "31/30", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ListingFieldRow row(nameFieldLabel(c.store), c.value, fieldLimitsOfStore(c.store).name, {}, c.store, nullptr);
        ASSERT_TRUE(row.counterText().has_value());
        EXPECT_EQ(*row.counterText(), c.counter);
        EXPECT_EQ(row.counterColour(), c.low ? paletteScoreLow(&row) : paletteMuted(&row));
        EXPECT_EQ(row.labelColour(), paletteMuted(&row));
        EXPECT_EQ(row.value()->text(), c.value);
        EXPECT_EQ(row.labelRect().width(), ListingFieldRow::labelWidth);
        EXPECT_TRUE(row.hasCopyButton());
    }
    // With neither a limit nor a value the row has nothing on its right. The rectangles must be
    // empty as well as the flags false, because clicks and drawing go by the rectangles.
    ListingFieldRow bare(QStringLiteral("Keywords"), QString(), std::nullopt, {}, EStore::appStore, nullptr);
    EXPECT_FALSE(bare.counterText().has_value()) << "no limit, no counter";
    EXPECT_TRUE(bare.counterRect().isEmpty());
    EXPECT_FALSE(bare.hasCopyButton()) << "nothing to copy";
    EXPECT_TRUE(bare.copyRect().isEmpty());
}

TEST(ListingFieldRow, LabelsEachStoresFieldsAndListsItsFindingsUnderTheValue)
{
    struct Case
    {
        EStore store;
        QString name;
        QString subtitle;
        int nameLimit;
        int subtitleLimit;
    };
    const std::vector<Case> cases{
        {EStore::appStore, "Name", "Subtitle", 30, 30},
        {EStore::googlePlay, "Title", "Short description", 30, 80},
        {EStore::ruStore, "Name", "Short description", 50, 80},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString() + " / " + c.subtitle.toStdString());
        EXPECT_EQ(nameFieldLabel(c.store), c.name);
        EXPECT_EQ(subtitleFieldLabel(c.store), c.subtitle);
        EXPECT_EQ(fieldLimitsOfStore(c.store).name, c.nameLimit);
        EXPECT_EQ(fieldLimitsOfStore(c.store).subtitle, c.subtitleLimit);
    }

    // The positions matter to the checks below: 0 and 2 belong to the name, 1 to the description,
    // 3 to no field and 4 to the keywords. Filtering has to keep this order. Number 4 is missing
    // from the findings outside the rows because the keywords have a row of their own.
    const QList<ListingFinding> issues{
        finding(EListingIssueKind::emptyName, EListingSeverity::violation, EListingField::name),
        finding(EListingIssueKind::free, EListingSeverity::warning, EListingField::description),
        finding(EListingIssueKind::caps, EListingSeverity::warning, EListingField::name),
        finding(EListingIssueKind::splitPhrase, EListingSeverity::warning, std::nullopt),
        finding(EListingIssueKind::spaces, EListingSeverity::warning, EListingField::keywords),
    };
    EXPECT_EQ(issuesOfField(issues, EListingField::name), (QList<ListingFinding>{issues[0], issues[2]}));
    EXPECT_EQ(issuesOfField(issues, EListingField::subtitle), QList<ListingFinding>{});
    EXPECT_EQ(issuesOutsideFieldRows(issues), (QList<ListingFinding>{issues[1], issues[3]}))
        << "the description's and the fieldless ones stand after the rows";

    ListingFieldRow row(QStringLiteral("Name"), QStringLiteral("Name"), 30, issuesOfField(issues, EListingField::name),
                        EStore::appStore, nullptr);
    row.resize(600, 200);
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    const QList<ListingFindingText> &lines = row.findings();
    ASSERT_EQ(lines.size(), 2);
    // The severity picks both sign and colour: a violation gets the no-entry sign in the low
    // score's colour, a warning the warning sign in the middle one. The text depends on the store
    // too, so it is compared with what listingIssueText gives for the App Store.
    EXPECT_EQ(lines[0],
              (ListingFindingText{QStringLiteral("\u26D4"), listingIssueText(issues[0], EStore::appStore),
                                  paletteScoreLow(&row)}));
    EXPECT_EQ(lines[1],
              (ListingFindingText{QStringLiteral("\u26A0"), listingIssueText(issues[2], EStore::appStore),
                                  paletteScoreMid(&row)}));
    EXPECT_FALSE(lines[0].text.isEmpty());
    // Under the value: aligned with it, below it, one under the other.
    for (int index = 0; index < lines.size(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(row.findingRect(index).x(), row.value()->x());
        EXPECT_GT(row.findingRect(index).top(), row.value()->geometry().bottom());
        EXPECT_GT(row.findingRect(index).top(), row.copyRect().bottom());
    }
    EXPECT_GT(row.findingRect(1).top(), row.findingRect(0).bottom());
    // QRect::bottom() is top + height - 1, hence the minus one. The row was resized to 200 pixels,
    // and the check is against the height it asks for at 600 wide, so the findings must not be
    // spread or pushed down by spare height.
    EXPECT_EQ(row.findingRect(1).bottom(), row.heightForWidth(600) - 1) << "the last finding ends the row";
    // A screen reader hears what is drawn: the label, then the count and the findings.
    EXPECT_EQ(row.accessibleName(), "Name");
    // "Name" is also the value here, four letters against 30, which gives 4/30. Each finding is
    // read as its sign, a space and its text, and the parts are joined by line breaks in the order
    // they are drawn.
    EXPECT_EQ(
        row.accessibleDescription(),
        QStringList({"4/30", lines[0].sign + ' ' + lines[0].text, lines[1].sign + ' ' + lines[1].text}).join('\n'));
}

TEST(ListingFieldRow, TheCopyButtonPutsTheValueOnTheClipboardAndSaysCopied)
{
    ListingPageWorld world;
    ASSERT_TRUE(world.isReady());
    // A value with right-to-left letters, an ampersand, tags, quotes and an astral emoji: any
    // escaping, markup reading or reordering on the way to the clipboard would change it.
    const QString value = QStringLiteral("\u05E9\u05DC\u05D5\u05DD & <b>\"Budget\"</b> \U0001F680");
    ListingFieldRow row(QStringLiteral("Name"), value, 30, {}, EStore::appStore,
                        &world.container->resolve<NoticeService>());
    row.resize(600, 60);
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    ASSERT_TRUE(row.hasCopyButton());
    // The button is painted by the row and is no widget of its own, so the mouse events below are
    // sent to the row at this point.
    const QPoint button = row.copyRect().center();
    // A screen reader meets the drawn button as the row's child button named Copy.
    QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(&row);
    ASSERT_NE(reader, nullptr);
    // The copy button is the last of the row's accessible children, after whatever the row exposes
    // for its real child widgets. The checks below go both ways, from parent to child and back,
    // since a drawn child gets none of these links from Qt by itself.
    QAccessibleInterface *copyReader = reader->child(reader->childCount() - 1);
    ASSERT_NE(copyReader, nullptr);
    EXPECT_EQ(copyReader->role(), QAccessible::Button);
    EXPECT_EQ(copyReader->text(QAccessible::Name), QStringLiteral("Copy"));
    EXPECT_EQ(copyReader->parent(), reader);
    EXPECT_EQ(reader->indexOfChild(copyReader), reader->childCount() - 1);
    // Accessible rectangles are in screen coordinates while copyRect() is in the row's, so the
    // corner is mapped first. The childAt() lookup below takes screen coordinates for the same
    // reason.
    EXPECT_EQ(copyReader->rect(), QRect(row.mapToGlobal(row.copyRect().topLeft()), row.copyRect().size()));
    EXPECT_EQ(reader->childAt(copyReader->rect().center().x(), copyReader->rect().center().y()), copyReader);
    ASSERT_NE(copyReader->actionInterface(), nullptr);
    const struct
    {
        const char *name;
        std::function<void()> press;
    } presses[] = {
        {"a click", [&] { QTest::mouseClick(&row, Qt::LeftButton, {}, button); }},
        {"Space with the focus",
         [&] {
             row.setFocus(Qt::TabFocusReason);
             QTest::keyClick(&row, Qt::Key_Space);
         }},
        {"Enter with the focus",
         [&] {
             row.setFocus(Qt::TabFocusReason);
             QTest::keyClick(&row, Qt::Key_Return);
         }},
        {"a screen reader's press",
         [&] { copyReader->actionInterface()->doAction(QAccessibleActionInterface::pressAction()); }},
    };
    size_t said = 0;
    for (const auto &press : presses) {
        SCOPED_TRACE(press.name);
        // The clipboard is overwritten before each press. Otherwise a press that copied nothing
        // would pass on the text the one before it had left there.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        press.press();
        EXPECT_EQ(QApplication::clipboard()->text(), value);
        // Exactly one success notice per press: the expected count goes 1, 2, 3, 4 over the four
        // ways. A press handled twice would fail here although the clipboard looks right.
        ASSERT_EQ(world.noticesOf(NoticeKind::success).size(), ++said);
        EXPECT_EQ(world.noticesOf(NoticeKind::success).back().text, QStringLiteral("Copied"));
    }
    // Off the button nothing copies: a click on the label, a press dragged off the button.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::mouseClick(&row, Qt::LeftButton, {}, row.labelRect().center());
    // The press lands on the button but the release does not, which cancels it as on an ordinary
    // button. Both the clipboard and the number of notices have to stay as they were.
    QTest::mousePress(&row, Qt::LeftButton, {}, button);
    QTest::mouseMove(&row, row.labelRect().center());
    QTest::mouseRelease(&row, Qt::LeftButton, {}, row.labelRect().center());
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_EQ(world.noticesOf(NoticeKind::success).size(), said);
}

// The drawn copy button shows hover, press and the keyboard's focus as the button did.
TEST(ListingFieldRow, TheCopyButtonShowsHoverPressAndTheKeyboardsFocus)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        QWidget window;
        ThemeScope::install(&window, buildAppTheme(dark, false));
        // The row is made as a child of the window that holds the theme, so it and the palette
        // functions asked about it below resolve the same light or dark colours.
        auto *row = new ListingFieldRow(QStringLiteral("Name"), QStringLiteral("Budget"), 30, {}, EStore::appStore,
                                        nullptr, &window);
        row->setGeometry(0, 0, 500, row->heightForWidth(500));
        window.resize(500, 100);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QRect button = row->copyRect();
        const int halo = PressableControl::haloMargin;
        // Inside the box above the label, and in the halo's margin above the box.
        const QPoint fill(button.center().x(), button.top() + halo + 3);
        const QPoint outside(button.center().x(), button.top() + 1);
        // The row is grabbed anew at every call, so each sample shows the state after the event
        // just sent and not an earlier picture.
        const auto pixel = [&](QPoint at) { return row->grab().toImage().pixel(at); };
        const QRgb background = paletteBackground(row).rgba();
        const QRgb hover = paletteHover(row).rgba();
        // The usual source-over mix per channel, top * a + bottom * (255 - a) over 255. A black
        // top with alpha 51 over a white bottom gives 255 * 204 / 255 = 204. The hover colour is
        // translucent, so its own value could not be compared with the pixel.
        const auto blend = [](QRgb top, QRgb bottom) {
            const int a = qAlpha(top);
            const auto mix = [a](int t, int b) { return (t * a + b * (255 - a)) / 255; };
            return qRgb(mix(qRed(top), qRed(bottom)), mix(qGreen(top), qGreen(bottom)), mix(qBlue(top), qBlue(bottom)));
        };
        // Three steps per channel allow for the painter rounding differently from the integer
        // division in blend.
        const auto near = [](QRgb a, QRgb b) {
            return std::abs(qRed(a) - qRed(b)) <= 3 && std::abs(qGreen(a) - qGreen(b)) <= 3 &&
                std::abs(qBlue(a) - qBlue(b)) <= 3;
        };
        EXPECT_TRUE(near(pixel(fill), background));
        QTest::mouseMove(row, button.center());
        EXPECT_EQ(row->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_TRUE(near(pixel(fill), blend(hover, background)));
        QTest::mousePress(row, Qt::LeftButton, {}, button.center());
        // Pressing lays the hover colour over the already hovered box, so the expected fill is
        // blended twice.
        EXPECT_TRUE(near(pixel(fill), blend(hover, blend(hover, background))));
        EXPECT_TRUE(row->hasFocus());
        EXPECT_FALSE(row->showsFocusHalo()) << "a click shows no halo";
        QTest::mouseRelease(row, Qt::LeftButton, {}, button.center());
        // The pointer is taken off the button before the halo is tested, so that the hover fill is
        // gone and the two effects are not mixed up.
        QTest::mouseMove(row, row->labelRect().center());
        EXPECT_NE(row->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_TRUE(near(pixel(fill), background));
        EXPECT_TRUE(near(pixel(outside), background));
        // The click left the focus on the row, and setting focus on a widget that already has it
        // changes nothing. It is cleared first so that the row receives it again with the Tab
        // reason, the one that shows the halo.
        row->clearFocus();
        row->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(row->showsFocusHalo());
        EXPECT_FALSE(near(pixel(outside), background)) << "no halo";
    }
}

// The value stays text one selects with the mouse, as stored, never read as markup.
TEST(ListingFieldRow, TheValueIsSelectableTextAsStored)
{
    const QString value = QStringLiteral("<b>Budget</b> & Co \U0001F680");
    ListingFieldRow row(QStringLiteral("Name"), value, 30, {}, EStore::appStore, nullptr);
    row.resize(600, 60);
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    QLabel *text = row.value();
    EXPECT_EQ(text->textFormat(), Qt::PlainText);
    EXPECT_EQ(text->text(), value);
    EXPECT_FALSE(text->hasSelectedText());
    // The row is wide enough for the value on one line, so a drag at half height from the left
    // edge to the right one covers all of it. The selection must then equal the stored text with
    // its tags.
    const int middle = text->height() / 2;
    QTest::mousePress(text, Qt::LeftButton, {}, QPoint(1, middle));
    QTest::mouseMove(text, QPoint(text->width() - 1, middle));
    QTest::mouseRelease(text, Qt::LeftButton, {}, QPoint(text->width() - 1, middle));
    EXPECT_EQ(text->selectedText(), value);

    // Text a plain label would draw otherwise is selectable text from the start.
    const struct
    {
        const char *name;
        QString value;
        bool selectableAtOnce;
    } cases[] = {
        {"left to right", "Budget Planner", false},
        {"right to left", "\u05E9\u05DC\u05D5\u05DD Budget", true},
        {"a second paragraph right to left", "Budget\n\u05E9\u05DC\u05D5\u05DD", true},
        {"a tab", "meal\tplan", true},
    };
    for (const auto &c : cases) {
        ListingFieldRow shown(QStringLiteral("Name"), c.value, 30, {}, EStore::appStore, nullptr);
        // Left-to-right text without tabs starts without the selectable flag and gets it when the
        // pointer comes. Right-to-left text, in any paragraph, and tabs have it from the start, so
        // that their look does not change when the pointer arrives.
        EXPECT_EQ(bool(shown.value()->textInteractionFlags() & Qt::TextSelectableByMouse), c.selectableAtOnce)
            << c.name;
        // Anything else is laid out without a document, the dearest part of a page of rows.
        shown.resize(600, 60);
        shown.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
        // QLabel keeps a QTextDocument once its text is selectable. Finding one among the label's
        // children therefore shows which way the label was laid out, and the plain case must have
        // none even after it was shown.
        EXPECT_EQ(shown.value()->findChild<QTextDocument *>() != nullptr, c.selectableAtOnce) << c.name;
    }
}

// Drawn by the row, the label, counter and findings look as the grid of labels they
// replaced: the same texts at the same places in the same colours, wrapped alike.
TEST(ListingFieldRow, PaintsAsItsGridOfLabelsDid)
{
    // The finding carries its own numbers for its text, 52 over 30. They need not agree with the
    // counter, which counts the 62 characters of the value, because both widgets are given the
    // same finding and only have to draw it alike.
    ListingFinding over = finding(EListingIssueKind::overLimit, EListingSeverity::violation, EListingField::name);
    over.length = 52;
    over.limit = 30;
    const QList<ListingFinding> twoFindings{
        over, finding(EListingIssueKind::caps, EListingSeverity::warning, EListingField::name)};
    const struct
    {
        const char *name;
        QString label;
        QString value;
        std::optional<int> limit;
        QList<ListingFinding> issues;
    } cases[] = {
        {"a value over its limit, wrapped, with two findings", "Name",
         "Money Tracker & Savings Goal: a budget planner for every month", 30, twoFindings},
        {"a short value with its count", "Subtitle", "Cook at home", 30, {}},
        {"phrases without a limit", "For the description", "meal plan, grocery list", std::nullopt, {}},
        {"an empty value: no copy button", "Keywords", "", 100, {twoFindings[1]}},
        {"a label wider than its column", "A much longer label than the column holds", "Budget", 30, {}},
        {"a long value alone", "Subtitle", "Money Tracker & Savings Goal: a budget planner for every month", 30, {}},
        {"tabs", "Keywords", "meal\tplan\tgrocery list", 100, {}},
    };
    for (bool dark : {false, true}) {
        // Seven cases at two widths in two themes make 28 runs. At 300 the longer texts wrap where
        // 520 gives them more room, so both line breaking and the placing of findings below a
        // taller value are compared.
        for (int width : {300, 520}) {
            for (const auto &c : cases) {
                SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(width) + (dark ? " dark" : " light"));
                QWidget window;
                ThemeScope::install(&window, buildAppTheme(dark, false));
                auto *column = new QVBoxLayout(&window);
                column->setContentsMargins(0, 0, 0, 0);
                // The two widgets stand one above the other in one column, so they get the same
                // width, theme and font. The stretch after them takes the spare height; without it
                // the layout could make them taller than they ask to be and the heights would say
                // nothing.
                QWidget *former = gridRow(c.label, c.value, c.limit, c.issues, EStore::appStore, &window);
                column->addWidget(former);
                auto *row =
                    new ListingFieldRow(c.label, c.value, c.limit, c.issues, EStore::appStore, nullptr, &window);
                column->addWidget(row);
                column->addStretch(1);
                window.resize(width, 900);
                window.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
                QTRY_COMPARE(row->width(), former->width());
                // A value longer than three lines shows them, the last cut short: the
                // grid's label is given the same.
                auto *referenceValue = former->findChild<QLabel *>(QStringLiteral("referenceValue"));
                // The three lines are worked out from the reference label's font and its width
                // after layout, which is why the widths are waited for first. Asked earlier, it
                // would cut at another word.
                const TextInLines shown = textInLines(c.value, referenceValue->font(), referenceValue->width(), 3);
                if (shown.cut) {
                    referenceValue->setText(shown.shown);
                    // The new text makes the grid ask for another height, and the layout follows
                    // only when its events run. Comparing before that would set the row against
                    // the height of the uncut text.
                    QTRY_COMPARE(former->height(), former->heightForWidth(width));
                }
                EXPECT_EQ(row->height(), former->height());
                EXPECT_EQ(row->heightForWidth(width), former->heightForWidth(width));
                // The row's hints do not follow its width: those of the grid with the cut
                // text, which does, stand for no other.
                if (!shown.cut) {
                    EXPECT_EQ(row->minimumSizeHint(), former->minimumSizeHint());
                    EXPECT_EQ(row->sizeHint(), former->sizeHint());
                }
                EXPECT_EQ(differingPixels(former, row), 0);
                // The pointer on the value makes it selectable text, drawn alike.
                QTest::mouseMove(row->value(), row->value()->rect().center());
                QTRY_VERIFY(row->value()->textInteractionFlags() & Qt::TextSelectableByMouse);
                EXPECT_EQ(row->height(), former->height());
                EXPECT_EQ(differingPixels(former, row), 0);
            }
        }
    }
}

TEST(CutTextLabel, ALongTextTakesTheHeightOfItsLinesAtEachWidthItIsGiven)
{
    // Long enough to be cut only at its width, short enough to need fewer lines when wide:
    // a height answered for another width must not stay once the label has this one, even
    // where it shows the same text at both.
    QString text;
    // The phrase has 28 characters, so the loop stops after 19 of them, at 532.
    while (text.size() <= 520)
        text += QStringLiteral("habit tracker daily planner ");
    // Both the row on screen and the fresh one it is measured against come from here, so they
    // cannot differ in label, text or limit.
    const auto newRow = [&](QWidget *parent) {
        return new ListingFieldRow(QStringLiteral("Description"), text, std::nullopt, {}, EStore::appStore, nullptr,
                                   parent);
    };
    const struct
    {
        const char *name;
        // The label and the widget whose height follows it, in the window's column.
        std::function<std::pair<CutTextLabel *, QWidget *>(QWidget *)> make;
        // That widget's height at a width, as one made afresh measures it.
        std::function<int(QWidget *shown, int width)> measured;
    } cases[] = {
        {"a label in a column",
         [&](QWidget *window) {
             auto *label = new CutTextLabel(text, 3, window);
             return std::pair<CutTextLabel *, QWidget *>(label, label);
         },
         [&](QWidget *shown, int width) {
             CutTextLabel fresh(text, 3);
             // A label without a parent starts with the application's font. It takes the shown
             // label's font so that the two heights differ only if the shown one has kept a stale
             // height.
             fresh.setFont(shown->font());
             return fresh.heightForWidth(width);
         }},
        {"a field row's value",
         [&](QWidget *window) {
             ListingFieldRow *row = newRow(window);
             // value() hands out a QLabel, but isCut() is the cut label's own, hence the cast.
             return std::pair<CutTextLabel *, QWidget *>(static_cast<CutTextLabel *>(row->value()), row);
         },
         [&](QWidget *, int width) {
             // This row has no parent to delete it, so the pointer owns it for the length of one
             // measurement. Being new, it has no height remembered from another width.
             std::unique_ptr<ListingFieldRow> fresh(newRow(nullptr));
             return fresh->heightForWidth(width);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        const auto [label, shown] = c.make(&window);
        column->addWidget(shown);
        column->addStretch(1);
        // True once the widget on screen has the height a fresh one asks for at the same width.
        // The pointer is copied into the lambda by name because it comes from a structured
        // binding, which not every compiler lets a lambda capture directly.
        const auto takesItsLines = [&, shown = shown] { return shown->height() == c.measured(shown, shown->width()); };
        window.resize(360, 600);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_TRUE(spinUntil(takesItsLines, std::chrono::seconds(5)));
        EXPECT_TRUE(label->isCut());
        // Widths where the label's text runs whole over three lines, two and one.
        const int beside = window.width() - label->width();
        const int advance = label->fontMetrics().horizontalAdvance(text);
        // A width of 45 percent of the text's full length needs 1 / 0.45, about 2.2 lines, so
        // three; 70 percent needs about 1.4, so two; 130 percent holds it on one line. The margins
        // leave room for lines that break early at a word.
        const int three = beside + advance * 45 / 100;
        const int two = beside + advance * 70 / 100;
        const int one = beside + advance * 130 / 100;
        QMap<int, int> heights{{360, shown->height()}};
        // The order goes wider and narrower and comes back to widths already used. A height
        // remembered from the width before, or from an earlier visit, would show at one of these
        // steps.
        for (int width : {three, two, one, two, 360, three}) {
            SCOPED_TRACE(width);
            window.resize(width, 600);
            // The window's width is part of the condition: just after resize() the widget may
            // still have its old width and match the height for that, which would end the wait too
            // early.
            EXPECT_TRUE(spinUntil([&] { return window.width() == width && takesItsLines(); }, std::chrono::seconds(5)))
                << shown->height() << " at " << shown->width() << ", measured afresh "
                << c.measured(shown, shown->width());
            EXPECT_EQ(label->isCut(), width == 360);
            heights.insert(width, shown->height());
        }
        EXPECT_GT(heights[360], heights[two]);
        EXPECT_GT(heights[three], heights[two]);
        // Not strictly greater, unlike the two above: in a field row the copy button stands beside
        // the value and can set the height once the text is short.
        EXPECT_GE(heights[two], heights[one]);
    }
}

TEST(ListingNowPreview, ShowsTheFieldsWithPlaceholdersAndTheHeldLine)
{
    struct Case
    {
        const char *name;
        EStore store;
        StoreListing listing;
        std::optional<ListingHeldCount> held;
        QStringList values;
        QString heldLine; // empty: no line
    };
    // An empty field shows a dash, while keywords made only of spaces count as not typed and get
    // their own wording. Google Play has no keyword row, so "ignored" must not appear. The noun
    // follows the total, as in "1 of 1 keyword", and a total of zero drops the line altogether,
    // just as a missing count does.
    const std::vector<Case> cases{
        {"App Store keyword field of spaces",
         EStore::appStore,
         {"a1", "us", "Budget", "", "   ", std::nullopt, "", std::nullopt},
         ListingHeldCount{1, 1},
         {"Budget", "\u2014", "not typed in Listing"},
         "The listing holds 1 of 1 keyword"},
        {"App Store keywords trimmed, several tracked",
         EStore::appStore,
         {"a1", "us", "", "Track", "  budget,money ", std::nullopt, "", std::nullopt},
         ListingHeldCount{2, 5},
         {"\u2014", "Track", "budget,money"},
         "The listing holds 2 of 5 keywords"},
        {"Google Play: no keyword block, no tracked keywords",
         EStore::googlePlay,
         {"a1", "gp-us", "Budget", "Short", "ignored", std::nullopt, "Long", std::nullopt},
         ListingHeldCount{0, 0},
         {"Budget", "Short"},
         ""},
        {"no count",
         EStore::ruStore,
         {"a1", "rs-ru", "Бюджет", "", "", std::nullopt, "", std::nullopt},
         std::nullopt,
         {"Бюджет", "\u2014"},
         ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ListingNowPreview preview(c.listing, c.store, c.held);
        preview.resize(400, 300);
        preview.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
        QStringList values;
        for (QLabel *label : preview.values())
            values << label->text();
        EXPECT_EQ(values, c.values);
        if (c.heldLine.isEmpty()) {
            EXPECT_EQ(preview.heldLine(), nullptr);
        } else {
            ASSERT_NE(preview.heldLine(), nullptr);
            EXPECT_EQ(preview.heldLine()->text(), c.heldLine);
        }
    }
    // A long value keeps to two lines, cut with an ellipsis.
    StoreListing longName{"a1", "us",        QString(400, QLatin1Char('w')).replace(QStringLiteral("wwwww"), "word "),
                          "",   "",          std::nullopt,
                          "",   std::nullopt};
    // The name is "word " eighty times, 400 characters, far more than two lines of 300 pixels
    // hold.
    ListingNowPreview preview(longName, EStore::appStore, std::nullopt);
    preview.resize(300, 300);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    QLabel *name = preview.values()[0];
    EXPECT_TRUE(name->text().endsWith(QStringLiteral("\u2026")));
    // An upper bound instead of an exact height: the text must end in the ellipsis and still not
    // take a third line.
    EXPECT_LE(name->height(), name->fontMetrics().lineSpacing() * 2);
}

TEST(ListingHeldCount, CountsTheUnmutedTrackedKeywordsTheListingHolds)
{
    ListingPageWorld world;
    ASSERT_TRUE(world.isReady());
    const TrackedApp single = world.addApp("a1", QStringLiteral("1006"), EStore::appStore, {"us", "de"});
    const TrackedApp shared = world.addApp("a2", QStringLiteral("1007"), EStore::appStore, {"gb", "ie"});
    TrackedApp idea = world.addApp("i1", std::nullopt, EStore::appStore, {"us"}, EAppKind::idea);
    world.track("a1", "us", {"budget planner", "money", "savings goal"});
    world.track("a1", "de", {"haushaltsbuch"});
    world.track("a2", "gb", {"budget planner"});
    world.track("i1", "us", {"budget planner"});
    // Name and subtitle together hold "budget planner" and "money" but not "savings goal",
    // whatever the case of the letters, which makes two of the three keywords tracked in the us
    // market.
    const StoreListing listing{"a1", "us", "Budget Planner", "Money", "", std::nullopt, "", std::nullopt};

    auto workspace = world.openWorkspace(single);
    workspace->selectMarket("us");
    // The rows of a market arrive some time after it is selected. Counting before all three are
    // there would give a smaller total.
    ASSERT_TRUE(spinUntil([&] { return workspace->marketRows.value() && workspace->marketRows.value()->size() == 3; }));
    EXPECT_EQ(listingHeldCount(*workspace, listing), (ListingHeldCount{2, 3}));
    EXPECT_EQ(listingHeldCount(*workspace, std::nullopt), (ListingHeldCount{0, 3})) << "nothing stored: an empty one";

    // A muted keyword counts neither as held nor in the total.
    QStringList mute;
    // Muting goes by uid, and the uids were given when the keywords were stored, so the one for
    // "money" is looked up in the loaded rows.
    for (const KeywordRow &row : *workspace->marketRows.value())
        if (row.keyword.phrase == QStringLiteral("money"))
            mute << row.keyword.uid;
    awaitTask(world.container->resolve<KeywordsStore>().setKeywordsMuted("a1", mute, true, std::nullopt));
    // The store's task ends when the change is written, but the workspace shows it only after it
    // has read the rows again. The wait is for the flag on the row itself, since the number of
    // rows stays three.
    ASSERT_TRUE(spinUntil([&] {
        for (const KeywordRow &row : *workspace->marketRows.value())
            if (row.keyword.phrase == QStringLiteral("money"))
                return row.keyword.muted;
        return false;
    }));
    // "money" was one of the two held keywords, so leaving it out lowers both numbers, from 2 of 3
    // to 1 of 2.
    EXPECT_EQ(listingHeldCount(*workspace, listing), (ListingHeldCount{1, 2}));
    workspace->selectMarket("de");
    // One row is what tells the new market from the old, whose three rows may still be there right
    // after the switch.
    ASSERT_TRUE(spinUntil([&] { return workspace->marketRows.value() && workspace->marketRows.value()->size() == 1; }));
    EXPECT_EQ(listingHeldCount(*workspace, copyListingToMarket(listing, "de")), (ListingHeldCount{0, 1}));
    workspace->dispose();

    auto sharing = world.openWorkspace(shared);
    sharing->selectMarket("gb");
    // No value is not the same as a count of zero: for two markets that share a language the
    // function gives no count at all, although this market has a tracked keyword and the listing
    // contains it.
    EXPECT_EQ(listingHeldCount(*sharing, copyListingToMarket(listing, "gb")), std::nullopt)
        << "two countries of one language";
    sharing->dispose();

    auto ideaSpace = world.openWorkspace(idea);
    EXPECT_EQ(listingHeldCount(*ideaSpace, std::nullopt), std::nullopt) << "an idea has no listing";
    ideaSpace->dispose();
}

namespace quorvel {
namespace {

// The sizes measured with fewer layouts are a label's, bounded in width or not.
TEST(PlainLabelSizes, AreThoseOfALabelOfTheTextAndMaximumWidth)
{
    // One word, a sentence with an ampersand, fifty words ending in a space, and a text with its
    // own line break: the places where a shorter way of measuring could part from the label's.
    const QStringList texts = {
        QStringLiteral("Budget"),
        QStringLiteral("Money Tracker & Savings Goal: a budget planner for every month of the year"),
        QStringLiteral("word ").repeated(50),
        QStringLiteral("one\ntwo lines"),
    };
    for (const QString &text : texts) {
        for (const bool wraps : {true, false}) {
            // QWIDGETSIZE_MAX is the maximum a widget has by default, so that round is the
            // unbounded one. At 150 the longer texts hit the bound, which changes the hints of a
            // wrapping label.
            for (const int maximumWidth : {QWIDGETSIZE_MAX, 150}) {
                SCOPED_TRACE(text.left(16).toStdString() + (wraps ? " wrapped" : " one line") + " up to " +
                             std::to_string(maximumWidth));
                QLabel label(text);
                label.setTextFormat(Qt::PlainText);
                label.setWordWrap(wraps);
                label.setMaximumWidth(maximumWidth);
                ASSERT_TRUE(measuresAsPlainText(&label));
                const PlainLabelSizes sizes = plainLabelSizes(label.fontMetrics(), text, wraps, maximumWidth);
                EXPECT_EQ(sizes.hint, label.sizeHint());
                EXPECT_EQ(sizes.minimum, label.minimumSizeHint());
                // One object answers all five widths, so anything it keeps from one width must not
                // leak into the next. Where it gives no answer the label's own height is used,
                // which is how a caller falls back.
                PlainLabelMeasures measures;
                for (const int width : {0, 60, 150, 400, 2000})
                    EXPECT_EQ(measures.heightForWidth(&label, width).value_or(label.heightForWidth(width)),
                              label.heightForWidth(width))
                        << "at " << width;
            }
        }
    }
    // What a label draws otherwise is left to the label.
    QLabel selectable(QStringLiteral("Budget"));
    // Four reasons to decline, one per label: selectable text, right-to-left text, an indent and
    // no text. All are set to plain text in the loop, so the format is not what turns them away.
    // An empty answer for the hint tells the caller to ask the label itself.
    selectable.setTextInteractionFlags(Qt::TextSelectableByMouse);
    QLabel rightToLeft(QStringLiteral("\u05E9\u05DC\u05D5\u05DD"));
    QLabel indented(QStringLiteral("Budget"));
    indented.setIndent(6);
    QLabel empty;
    for (QLabel *label : {&selectable, &rightToLeft, &indented, &empty}) {
        label->setTextFormat(Qt::PlainText);
        EXPECT_FALSE(measuresAsPlainText(label)) << label->text().toStdString();
        EXPECT_FALSE(PlainLabelMeasures().sizeHint(label).has_value());
    }
}

// The kept heights are a plain label's for each text and font it is given in turn.
TEST(SteadyLabel, MeasuresAsAPlainLabelThroughNewTextsAndFonts)
{
    SteadyLabel steady(QStringLiteral("Budget"));
    QLabel plain(QStringLiteral("Budget"));
    // Both labels get the same settings here and the same text and font at each later step, so a
    // difference in height can only come from what the steady label has kept.
    for (QLabel *label : {static_cast<QLabel *>(&steady), &plain}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
    }
    const auto same = [&](const char *step) {
        // 60 comes twice, before and after the wider ones: the second time the answer may come
        // from the kept heights and must still be the right one.
        for (const int width : {60, 150, 400, 60})
            EXPECT_EQ(steady.heightForWidth(width), plain.heightForWidth(width)) << step << " at " << width;
    };
    same("a word");
    EXPECT_EQ(steady.heightForWidth(60), plain.fontMetrics().lineSpacing()) << "one line";
    const QString longer = QStringLiteral("Track every bill and expense of the family budget in one place");
    steady.setText(longer);
    plain.setText(longer);
    same("a sentence");
    EXPECT_GT(steady.heightForWidth(60), 2 * plain.fontMetrics().lineSpacing()) << "the new text wraps";
    QFont bigger = steady.font();
    bigger.setPixelSize(30);
    // The text stays the same here and only the font changes. Heights kept by text and width alone
    // would still be those of the smaller letters.
    steady.setFont(bigger);
    plain.setFont(bigger);
    same("a bigger font");
}

} // namespace
} // namespace quorvel
