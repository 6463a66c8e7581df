#pragma once
// The plan table's body as a screen reader meets it: a table whose children are its
// sortable headers and then one row for each phrase in the order shown, named by the
// phrase and described by its numbers and marks.
#include <QAccessible>
#include <QPointer>

namespace quorvel {

class PlanTableBody;

// One phrase row: it reads the body each time, so a new sort or new values read at once.
class PlanRowAccessible : public QAccessibleInterface
{
public:
    PlanRowAccessible(PlanTableBody *body, int row);

    bool isValid() const override;
    QObject *object() const override { return nullptr; }
    QWindow *window() const override;
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QString text(QAccessible::Text kind) const override;
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Row; }
    QAccessible::State state() const override;

private:
    QPointer<PlanTableBody> m_body;
    int m_row;
};

// Makes the reader of plan table bodies known to Qt's accessibility, once.
void installPlanTableAccessible();

} // namespace quorvel
