#pragma once
// The head of the drafts page: the title with its beta chip and the line of the language
// and the draft; on the right the buttons that write, add one more variant and write all
// languages (the task row with its stop button in their place while a draft task runs),
// and the export button.
#include "app/core/tasks/task_record.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace quorvel {

class PagePill;
class TagBadge;
class TaskProgressRow;

struct DraftsPageHeadState
{
    bool isIdea = false;
    bool hasDraft = false;
    QString line; // the language, and the draft's market and time
    std::optional<TaskRecord> task; // the page's running draft task
    bool severalLanguages = false; // the app's markets fall into more than one listing language
    bool reading = false; // the language's draft is being read: the actions wait
    bool readFailed = false; // the language's stored draft does not read: nothing may write it
    bool operator==(const DraftsPageHeadState &) const = default;
};

// Which of the head's controls are offered.
struct DraftsHeadControls
{
    bool write = false;
    bool more = false;
    bool allLanguages = false;
    bool taskRow = false;
    // Offered controls that wait (disabled): writing while the draft is read or does not
    // read, the other languages and the export while it is read.
    bool writeWaits = false;
    bool othersWait = false;
    bool operator==(const DraftsHeadControls &) const = default;
};
DraftsHeadControls draftsHeadControls(const DraftsPageHeadState &state);

struct DraftsPageHeadActions
{
    std::function<void()> write;
    std::function<void()> more;
    std::function<void()> allLanguages;
    std::function<void()> stop;
    // Empty while there is no export dialog: the button is then disabled and says why.
    std::function<void()> exportChosen;
};

class DraftsPageHead : public QWidget
{
    Q_OBJECT
public:
    explicit DraftsPageHead(DraftsPageHeadActions actions, QWidget *parent = nullptr);

    // Updates the head in place; the task row stays while the same task runs.
    void setState(const DraftsPageHeadState &state);
    const DraftsPageHeadState &state() const { return m_state; }

    QLabel *title() const { return m_title; }
    QLabel *line() const { return m_line; }
    PagePill *writeButton() const { return m_write; }
    PagePill *moreButton() const { return m_more; }
    PagePill *allLanguagesButton() const { return m_allLanguages; }
    PagePill *exportButton() const { return m_export; }
    TaskProgressRow *taskRow() const { return m_taskRow; }

private:
    DraftsPageHeadActions m_actions;
    DraftsPageHeadState m_state;
    bool m_built = false;
    QLabel *m_title = nullptr;
    TagBadge *m_beta = nullptr;
    QLabel *m_line = nullptr;
    PagePill *m_write = nullptr;
    PagePill *m_more = nullptr;
    PagePill *m_allLanguages = nullptr;
    PagePill *m_export = nullptr;
    TaskProgressRow *m_taskRow = nullptr;
    QString m_taskRowId;
};

} // namespace quorvel
