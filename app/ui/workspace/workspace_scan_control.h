#pragma once
// The scan control of the workspace header. While the open app's whole-app scan is queued
// or running it shows that scan as a progress row (waiting in the queue, held after a
// refusal, or its count) with a stop button; otherwise a split button: "Scan now", and a
// menu to scan everything again, the current market again, or ask a number module again.
// "Scan now" first asks what there is to search: with nothing, it queues no task and says
// why beside the button, in the words of a finished scan's outcome.
#include "app/keywords/workspace/workspace_scan_actions.h"
#include "app/ui/keywords/page_pill.h"
#include "app/ui/marks/task_progress_row.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QHBoxLayout;

namespace quorvel {

class NoticeService;

// How the control shows the open app's scan.
enum class ScanControlForm { idle, queued, waiting, running };
ScanControlForm scanControlForm(const std::optional<TaskRecord> &scan);

class WorkspaceScanControl : public QWidget
{
    Q_OBJECT
public:
    static constexpr int rowWidth = 264;

    WorkspaceScanControl(WorkspaceController &controller, WorkspaceScanServices services,
                         NoticeService *notices = nullptr, QWidget *parent = nullptr);

    ScanControlForm form() const { return m_form; }
    // The progress row while a scan is active, else null.
    TaskProgressRow *progressRow() const { return m_row; }
    // The split button's parts while no scan is active, else null.
    PagePill *scanNowButton() const { return m_scanNow; }
    PagePill *menuButton() const { return m_menu; }
    // Why the last "Scan now" queued nothing, shown beside the button; null while there
    // is nothing to say.
    QWidget *noteBox() const { return m_note; }
    QString noteText() const { return m_noteText; }
    // A press of "Scan now" waits to learn what there is to search.
    bool isAsking() const { return m_asking; }
    // The entries the menu opens with now.
    QList<MenuEntry> menuEntries() const;
    WorkspaceScanActions &actions() { return m_actions; }
    // Runs the menu entry of the value, as picking it in the menu does.
    void choose(const QVariant &value);

private:
    void refresh();
    void showRow(const TaskRecord &scan);
    void showSplitButton();
    void clear();
    void recountNumbers(const QString &moduleId, const QString &market);
    void run(const std::function<void()> &action);
    QCoro::Task<void> pressScanNow();
    QCoro::Task<void> askNoteAgain();
    void setNote(const QString &text);

    WorkspaceController &m_controller;
    WorkspaceScanActions m_actions;
    NoticeService *m_notices;
    QHBoxLayout *m_layout;
    ScanControlForm m_form = ScanControlForm::idle;
    std::optional<QString> m_rowTaskId;
    QPointer<TaskProgressRow> m_row;
    QPointer<PagePill> m_scanNow;
    QPointer<PagePill> m_menu;
    QPointer<QWidget> m_note;
    QString m_noteText;
    bool m_asking = false; // a press waits for what there is to search
    bool m_askingAgain = false; // the note waits for it after the keywords changed
};

} // namespace quorvel
