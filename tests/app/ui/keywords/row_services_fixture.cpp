/*
 * Stands in for the application around the keyword row actions: a real keyword store and notice
 * service, with recording closures for the rest. A test changes the fixture's fields, runs an
 * action with the services built here, and then reads what was shown, queued or opened. The free
 * helpers turn stored keywords into rows and start an action without blocking, so that the test
 * can work its dialog in the meantime.
 */
#include "tests/app/ui/keywords/row_services_fixture.h"

#include "app/core/util/failures.h"

#include <QCheckBox>
#include <QTest>

namespace quorvel::test {

RowServicesFixture::RowServicesFixture()
{
    app.id = QStringLiteral("a");
    app.name = QStringLiteral("Budget Pal");
    app.markets = {QStringLiteral("us"), QStringLiteral("gb"), QStringLiteral("de"), QStringLiteral("jp")};
    QObject::connect(&notices, &NoticeService::noticeRequested,
                     [this](const Notice &notice) { shown.push_back(notice); });
}

// The closures hold the fixture by pointer and read its fields when called. A test may therefore
// set a field such as queueFull after building the services, but they must not outlive the
// fixture.
KeywordRowServices RowServicesFixture::services()
{
    KeywordRowServices s;
    s.keywords = &db.keywords;
    s.notices = &notices;
    s.openApp = [this] { return std::optional<TrackedApp>(app); };
    s.selectedKey = [this] { return selected; };
    // The hook runs before the selection is reset, so it still sees the old selection and the file
    // as it is at that moment.
    s.clearSelection = [this] {
        ++selectionDrops;
        if (onDropSelection)
            onDropSelection();
        selected.reset();
    };
    s.rows = [] { return std::vector<KeywordRow>{}; };
    s.copySeparator = [] { return ECopySeparator::commaSpace; };
    s.tableContext = [this] {
        KeywordTableContext context;
        context.app = app;
        return context;
    };
    s.queueScan = [this](const TrackedApp &, const std::vector<TrackedKeyword> &keywords) -> std::optional<TaskRecord> {
        // Thrown before anything is recorded, so a refused scan does not appear among the scans.
        if (queueFull)
            throw TaskQueueFullError(10);
        QStringList uids;
        for (const TrackedKeyword &keyword : keywords)
            uids.append(keyword.uid);
        scans.append(uids);
        return TaskRecord{};
    };
    s.queueBring = [this](const TrackedApp &, const std::vector<TrackedKeyword> &keywords,
                          const QStringList &markets) -> std::optional<TaskRecord> {
        QStringList uids;
        for (const TrackedKeyword &keyword : keywords)
            uids.append(keyword.uid);
        brings.append({uids, markets});
        return TaskRecord{};
    };
    s.hasSmartConnection = [this] { return smart; };
    s.loadApps = [this]() -> QCoro::Task<std::vector<TrackedApp>> {
        std::vector<TrackedApp> copy = apps; // a copy: the member stays as it is
        co_return copy;
    };
    s.openUrl = [this](const QUrl &url) { opened.append(url); };
    return s;
}

// Waits for a dialog to open and returns null if none does in time, so callers check the pointer
// first.
DialogLayer *RowServicesFixture::openDialog()
{
    DialogLayer *layer = nullptr;
    spinUntil([&] { return (layer = DialogLayer::openIn(window.widget())) != nullptr; });
    return layer;
}

// Up to 400 steps of 5 ms, about two seconds, with the event loop running.
bool RowServicesFixture::spinUntil(const std::function<bool()> &done)
{
    for (int i = 0; i < 400 && !done(); ++i)
        QTest::qWait(5);
    return done();
}

void RowServicesFixture::click(QWidget *widget)
{
    // A check box takes clicks on its box and text only: near its start.
    const bool box = qobject_cast<QCheckBox *>(widget) != nullptr;
    QTest::mouseClick(widget, Qt::LeftButton, {}, box ? QPoint(8, widget->height() / 2) : widget->rect().center());
}

// Only the keyword part is filled in; the other fields of the row keep their defaults.
KeywordRow rowOf(const TrackedKeyword &keyword)
{
    KeywordRow row;
    row.keyword = trackedKeywordToRow(keyword);
    return row;
}

std::vector<KeywordRow> rowsOf(const std::vector<TrackedKeyword> &keywords)
{
    std::vector<KeywordRow> rows;
    for (const TrackedKeyword &keyword : keywords)
        rows.push_back(rowOf(keyword));
    return rows;
}

// The flag turns true only when the task has ended normally; an exception in it skips the
// assignment.
std::shared_ptr<bool> started(QCoro::Task<void> task)
{
    auto done = std::make_shared<bool>(false);
    [](QCoro::Task<void> inner, std::shared_ptr<bool> flag) -> QCoro::Task<void> {
        co_await std::move(inner);
        *flag = true;
    }(std::move(task), done);
    return done;
}

} // namespace quorvel::test
