/*
 * Puts the painted plan table into the accessibility tree, where its rows have no widgets of their
 * own. Qt asks the installed factory for a reader of the body; that reader lists the real child
 * widgets first and then the row readers, which the body creates and keeps. A row reader holds
 * just a guarded body pointer and an index, so each answer comes from the body's present content.
 */
#include "app/ui/drafts/plan_table_accessible.h"

#include "app/ui/drafts/plan_table_body.h"

#include <QAccessibleWidget>
#include <QWindow>

namespace quorvel {

namespace {

class PlanTableBodyAccessible : public QAccessibleWidget
{
public:
    explicit PlanTableBodyAccessible(PlanTableBody *body) : QAccessibleWidget(body, QAccessible::Table) {}

    int childCount() const override { return widgetChildCount() + body()->rowCount(); }

    // The rows' descriptions, one a line, made when a reader asks: a table of many rows
    // and variants reads long.
    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Description)
            return QAccessibleWidget::text(kind);
        QStringList lines;
        for (int row = 0; row < body()->rowCount(); ++row)
            lines.append(body()->rowDescription(row));
        return lines.join(QLatin1Char('\n'));
    }

    QAccessibleInterface *child(int index) const override
    {
        // With five headers and three stamps as child widgets, row 0 is child 8 and row 2 is child
        // 10.
        if (index < widgetChildCount())
            return QAccessibleWidget::child(index);
        return body()->rowReader(index - widgetChildCount());
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // Found by pointer, which works because rowReader returns the same interface for a row on
        // each call; the search makes readers not yet asked for.
        for (int row = 0; row < body()->rowCount(); ++row)
            if (body()->rowReader(row) == child)
                return widgetChildCount() + row;
        return QAccessibleWidget::indexOfChild(child);
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        // Qt passes screen coordinates, while rowAt expects the body's own. The header band holds
        // no row, so a point there falls through to the child widgets.
        if (const std::optional<int> row = body()->rowAt(body()->mapFromGlobal(QPoint(x, y))))
            return body()->rowReader(*row);
        return QAccessibleWidget::childAt(x, y);
    }

private:
    PlanTableBody *body() const { return static_cast<PlanTableBody *>(widget()); }
    // The child widgets come first: the sortable headers and the hidden drawing stamps.
    int widgetChildCount() const { return QAccessibleWidget::childCount(); }
};

QAccessibleInterface *accessiblePlanTable(const QString &className, QObject *object)
{
    // The name must carry the namespace, as the meta-object gives it. The check is also what the
    // static casts here and in body() rest on.
    if (className == QLatin1String("quorvel::PlanTableBody") && object && object->isWidgetType())
        return new PlanTableBodyAccessible(static_cast<PlanTableBody *>(object));
    return nullptr;
}

} // namespace

PlanRowAccessible::PlanRowAccessible(PlanTableBody *body, int row) : m_body(body), m_row(row) {}

bool PlanRowAccessible::isValid() const
{
    return m_body && m_row < m_body->rowCount();
}

QWindow *PlanRowAccessible::window() const
{
    return m_body ? m_body->window()->windowHandle() : nullptr;
}

QAccessibleInterface *PlanRowAccessible::parent() const
{
    return m_body ? QAccessible::queryAccessibleInterface(m_body.data()) : nullptr;
}

QString PlanRowAccessible::text(QAccessible::Text kind) const
{
    if (!isValid())
        return {};
    if (kind == QAccessible::Name)
        return m_body->rows()[size_t(m_row)].phrase.phrase;
    if (kind == QAccessible::Description)
        return m_body->rowDescription(m_row);
    return {};
}

QRect PlanRowAccessible::rect() const
{
    if (!isValid())
        return {};
    const QRect row = m_body->rowRect(m_row);
    return QRect(m_body->mapToGlobal(row.topLeft()), row.size());
}

QAccessible::State PlanRowAccessible::state() const
{
    QAccessible::State state;
    // Rows scrolled out of view are not marked: this follows the body's visibility alone.
    state.invisible = !m_body || !m_body->isVisible();
    return state;
}

void installPlanTableAccessible()
{
    static const bool installed = [] {
        QAccessible::installFactory(accessiblePlanTable);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace quorvel
