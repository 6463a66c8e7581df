#pragma once
// The bar that takes the count line's place while keyword rows are picked: how many, a
// button that drops the picks, and one button per action the picked rows allow, with
// their labels when there is room and as bare icons with hints when there is not. A scan
// that already covers every picked row shows its progress mark in place of the scan button.
#include "app/core/tasks/task_record.h"
#include "app/core/util/reactive_value.h"
#include "app/ui/core/app_icons.h"
#include "app/ui/keywords/keyword_row_actions.h"

#include <QWidget>

#include <functional>

class QHBoxLayout;

namespace quorvel {

class KeywordWorkspace;
class LineLabel;
class SquareIconButton;

struct PickedKeywordsInputs
{
    // The queue's scan tasks of the open app; none: no task is known.
    ReactiveValue<QList<TaskRecord>> *scanTasks = nullptr;
    bool canBring = false;
    std::function<void(KeywordRowAction, const std::vector<KeywordRow> &)> runAction;
};

// Wide when 220 plus every label's width and 48 fits in the width.
bool pickedBarFitsLabels(const QList<double> &labelWidths, double width);

class PickedKeywordsBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int barHeight = 40;

    PickedKeywordsBar(KeywordWorkspace &workspace, PickedKeywordsInputs inputs, QWidget *parent = nullptr);

    bool isWide() const { return m_wide; }
    QList<KeywordRowAction> actions() const { return m_actions; }
    // The button of an action (a text button when wide, an icon button when narrow).
    QWidget *actionButton(KeywordRowAction action) const;
    QString countText() const;
    SquareIconButton *closeButton() const { return m_close; }
    void rebuild();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    std::vector<KeywordRow> pickedRows() const;
    QWidget *buildAction(KeywordRowAction action, const std::vector<KeywordRow> &rows);

    KeywordWorkspace &m_workspace;
    PickedKeywordsInputs m_inputs;
    QHBoxLayout *m_row;
    LineLabel *m_count;
    SquareIconButton *m_close;
    QList<KeywordRowAction> m_actions;
    QList<QWidget *> m_buttons;
    bool m_wide = true;
    Subscription m_taskWatch;
};

AppIcon keywordRowActionIcon(KeywordRowAction action);

} // namespace quorvel
