// What a user or a damaged file can throw at an app's keywords page, offscreen over the real
// services and a real database file: odd phrases typed in (stored normalised and otherwise
// byte for byte, shown as stored), search text that looks like a pattern, a search and an
// app name of 10,000 characters, a keyword write that fails and a stored row that no longer
// reads.
#include "app/core/settings/notice_service.h"
#include "app/ui/keywords/keyword_detail_panel.h"
#include "app/ui/keywords/keyword_table_view.h"
#include "app/ui/workspace/add_popover.h"
#include "app/ui/workspace/keyword_add_line.h"
#include "app/ui/workspace/keywords_page.h"
#include "app/ui/workspace/workspace_header.h"
#include "app/ui/workspace/workspace_page.h"
#include "tests/app/keywords/workspace/workspace_world.h"
#include "tests/app/ui/controls/control_probes.h"
#include "tests/app/ui/workspace/page_world.h"

#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;
using namespace std::chrono_literals;

namespace {

// Types the text into the field: Latin-1 letters as key presses, anything else (emoji,
// Hebrew, a tab) as an input method enters it.
void typeText(QWidget *field, const QString &text)
{
    QString entered;
    const auto commit = [&] {
        if (entered.isEmpty())
            return;
        QInputMethodEvent event;
        event.setCommitString(entered);
        QCoreApplication::sendEvent(field, &event);
        entered.clear();
    };
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x100) {
            commit();
            QTest::keyClicks(field, QString(c));
        } else {
            entered += c;
        }
    }
    commit();
}

// One app's page in a dark window, with the notices it posts.
struct Page : PageWorld
{
    Page() : PageWorld({}, true) {}

    bool open(const TrackedApp &app) { return PageWorld::open(app, QSize(1280, 800)); }
    static void click(QWidget *widget) { clickCentre(widget); }
    // Types the text into the add popover's line and presses Enter; false when no notice came.
    bool typeAndAdd(const QString &text)
    {
        AddPopover *popover = keywords()->addPopover();
        if (!popover)
            return false;
        if (!popover->isOpen())
            click(popover->button());
        auto *line = qobject_cast<KeywordAddLine *>(popover->content());
        if (!line)
            return false;
        const qsizetype before = notices.size();
        typeText(line->field(), text);
        QTest::keyClick(line->field(), Qt::Key_Return);
        return spinUntil([&] { return notices.size() > before; });
    }
    QStringList linePhrases() const
    {
        QStringList phrases;
        if (KeywordTableView *table = keywords()->table())
            for (KeywordTableLine *line : table->lines())
                if (line->isVisibleTo(table))
                    phrases << line->phrase();
        phrases.sort();
        return phrases;
    }
    // Types the search (a long one is pasted in one go).
    void search(const QString &text)
    {
        QLineEdit *field = keywords()->searchField();
        field->setFocus();
        field->selectAll();
        if (text.isEmpty())
            QTest::keyClick(field, Qt::Key_Backspace);
        else if (text.size() > 100)
            field->insert(text);
        else
            QTest::keyClicks(field, text);
        controller->keywords().recomputeNow();
        QCoreApplication::processEvents();
    }
};

QString utf8Hex(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toHex().toUpper());
}

TEST(KeywordsPageBadInput, OddPhrasesAreStoredNormalisedByteForByteAndShownAsStored)
{
    Page p;
    const TrackedApp app = p.w.addApp("a", {"us"});
    p.w.track("a", "us", {"chess"});
    ASSERT_TRUE(p.open(app));
    const QString file = p.w.databaseFile();
    const struct
    {
        const char *typed;
        const char *stored; // lower case, one blank per run of white space, nothing else changed
    } cases[] = {
        {"Say \"Hi\"   It's", "say \"hi\" it's"},
        {"\xF0\x9F\x8D\x95 Pizza\tTime", "\xF0\x9F\x8D\x95 pizza time"}, // an emoji, a tab
        {"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D  \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D",
         "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D "
         "\xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D"},
        {"Salt & Pepper", "salt & pepper"},
        {"<b>Bold</b>  Text", "<b>bold</b> text"},
        {"&Menu", "&menu"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_TRUE(p.typeAndAdd(QString::fromUtf8(c.typed)));
        ASSERT_TRUE(p.settle());
        const QString stored = QString::fromUtf8(c.stored);
        EXPECT_EQ(sqliteShell(file,
                              "SELECT hex(phrase) FROM d_b_keyword_items WHERE uid <> 'a:chess:us' AND "
                              "phrase = '" +
                                  QString(stored).replace(u'\'', QStringLiteral("''")) + "';"),
                  utf8Hex(stored));
        EXPECT_TRUE(p.linePhrases().contains(stored)) << p.linePhrases().join(" | ").toStdString();
    }
    EXPECT_EQ(sqliteShell(file, "SELECT count(*) FROM d_b_keyword_items;"), QString::number(std::size(cases) + 1));
    EXPECT_EQ(sqliteShell(file, "PRAGMA integrity_check;"), "ok");

    // The detail panel of each holds it as stored: plain text, no markup, no shortcut mark.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        const QString stored = QString::fromUtf8(c.stored);
        KeywordTableLine *line = nullptr;
        for (KeywordTableLine *shown : p.keywords()->table()->lines())
            if (shown->isVisibleTo(p.keywords()->table()) && shown->phrase() == stored)
                line = shown;
        ASSERT_NE(line, nullptr);
        p.click(line);
        QCoreApplication::processEvents();
        auto *panel = qobject_cast<KeywordDetailPanel *>(p.keywords()->detailPanel());
        ASSERT_NE(panel, nullptr);
        auto *field = panel->findChild<QLineEdit *>(QStringLiteral("phraseField"));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->text(), stored);
        for (QLabel *label : panel->findChildren<QLabel *>())
            if (label->text().contains(stored))
                EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
    }
}

TEST(KeywordsPageBadInput, SearchTextIsMatchedLiterallyAndALongOneIsHarmless)
{
    Page p;
    const TrackedApp app = p.w.addApp("a", {"us"});
    p.w.track("a", "us", {"a.*b", "abc", "50% off", "500 off", "snake_case", "snakecase", "plain"});
    ASSERT_TRUE(p.open(app));
    const struct
    {
        const char *search;
        QStringList shown;
    } cases[] = {
        {".*", {"a.*b"}},
        {"%", {"50% off"}},
        {"_", {"snake_case"}},
        {"", {"50% off", "500 off", "a.*b", "abc", "plain", "snake_case", "snakecase"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.search);
        p.search(QString::fromUtf8(c.search));
        EXPECT_EQ(p.linePhrases(), c.shown);
    }

    // 10,000 characters: nothing matches, the toolbar keeps its width; cleared, the rows are back.
    const int toolbarWidth = p.keywords()->toolbar()->width();
    p.search(QString(10000, u'r'));
    EXPECT_EQ(p.keywords()->searchField()->text().size(), 10000);
    EXPECT_TRUE(p.controller->keywords().shownRows().empty());
    EXPECT_EQ(p.keywords()->toolbar()->width(), toolbarWidth);
    EXPECT_EQ(p.window.widget()->width(), 1280);
    p.search(QString());
    EXPECT_EQ(p.linePhrases().size(), 7);
}

TEST(KeywordsPageBadInput, ALongAppNameIsCutWithAnEllipsis)
{
    Page p;
    TrackedApp app = p.w.addApp("a", {"us"});
    p.w.track("a", "us", {"chess"});
    app.name = QString(10000, u'w');
    sqliteShell(p.w.databaseFile(), "UPDATE d_b_app_items SET name = '" + app.name + "' WHERE id = 'a';");
    ASSERT_TRUE(p.open(app));
    QLabel *title = p.page->header()->titleLabel();
    EXPECT_TRUE(title->text().endsWith(QChar(0x2026))) << title->text().right(5).toStdString();
    EXPECT_LT(title->text().size(), 1000);
    EXPECT_LE(title->width(), p.page->header()->width());
    EXPECT_EQ(p.window.widget()->width(), 1280);
}

TEST(KeywordsPageBadInput, AFailingWriteIsAnErrorNoticeAndWritesNothing)
{
    Page p;
    const TrackedApp app = p.w.addApp("a", {"us"});
    p.w.track("a", "us", {"chess"});
    ASSERT_TRUE(p.open(app));
    const QString file = p.w.databaseFile();
    // The write fails inside the database, as a read-only disk fails it.
    sqliteShell(file,
                "CREATE TRIGGER refuse_keywords BEFORE INSERT ON d_b_keyword_items BEGIN "
                "SELECT RAISE(ABORT, 'attempt to write a readonly database'); END;");
    ASSERT_TRUE(p.typeAndAdd("recipe book, grocery list"));
    EXPECT_EQ(p.notices.last().kind, NoticeKind::error);
    EXPECT_TRUE(p.notices.last().text.contains("readonly")) << p.notices.last().text.toStdString();
    ASSERT_TRUE(p.settle());
    EXPECT_EQ(sqliteShell(file, "SELECT group_concat(phrase) FROM d_b_keyword_items;"), "chess");
    EXPECT_EQ(p.linePhrases(), QStringList{"chess"});
}

TEST(KeywordsPageBadInput, AStoredRowThatNoLongerReadsKeepsTheRowsShown)
{
    Page p;
    const TrackedApp app = p.w.addApp("a", {"us"});
    p.w.track("a", "us", {"chess", "clock"});
    ASSERT_TRUE(p.open(app));
    ASSERT_EQ(p.linePhrases(), QStringList({"chess", "clock"}));
    sqliteShell(p.w.databaseFile(), "UPDATE d_b_keyword_items SET origin = 'guess' WHERE phrase = 'chess';");
    // A reading of one of its phrases reloads the page.
    p.w.storeReading("clock", "us");
    ASSERT_TRUE(p.settle());
    ASSERT_TRUE(spinUntil([&] { return !p.notices.isEmpty(); }));
    EXPECT_EQ(p.notices.last().kind, NoticeKind::error);
    EXPECT_TRUE(p.notices.last().text.contains("d_b_keyword_items (uid = a:chess:us)"))
        << p.notices.last().text.toStdString();
    EXPECT_EQ(p.keywords()->layoutShown(), KeywordsPage::Layout::full);
    EXPECT_EQ(p.linePhrases(), QStringList({"chess", "clock"}));
}

} // namespace
