#pragma once
// The keyword row services over a real database file, with the workspace's selection,
// the scan queue and the store page as recording stand-ins, and the notices collected.
#include "app/ui/controls/app_dialog.h"
#include "app/ui/keywords/keyword_row_services.h"
#include "tests/app/keywords/ops/ops_fixture.h"
#include "tests/app/ui/controls/control_probes.h"

#include <memory>

namespace quorvel::test {

struct RowServicesFixture
{
    KeywordOpsFixture db;
    ThemedWindow window{false, false};
    NoticeService notices;
    std::vector<Notice> shown;
    TrackedApp app;
    std::vector<TrackedApp> apps; // what loading every app gives
    std::optional<QString> selected;
    // Runs when the selection is dropped, before it is cleared.
    std::function<void()> onDropSelection;
    int selectionDrops = 0;
    QList<QStringList> scans; // uids per queued scan
    bool queueFull = false;
    QList<std::pair<QStringList, QStringList>> brings; // uids and markets per queued bring
    bool smart = false;
    QList<QUrl> opened;

    RowServicesFixture();
    KeywordRowServices services();
    // Spins until a dialog is open over the window; null when none opens.
    DialogLayer *openDialog();
    // Spins until the predicate holds.
    static bool spinUntil(const std::function<bool()> &done);
    void click(QWidget *widget);
};

// A table row of the keyword.
KeywordRow rowOf(const TrackedKeyword &keyword);
std::vector<KeywordRow> rowsOf(const std::vector<TrackedKeyword> &keywords);

// Runs the task; the flag turns true when it ended.
std::shared_ptr<bool> started(QCoro::Task<void> task);

} // namespace quorvel::test
