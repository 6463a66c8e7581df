#pragma once
// One field of a listing as the drafts tab shows it: the store's label in a fixed
// column, the value as selectable text, its count against the store's limit, a copy
// button, and under the value the check's findings about the field. And the line of one
// finding: a no-entry sign for a violation, a warning sign for a warning, its wording.
#include "app/core/util/enums.h"
#include "app/keywords/listings/listing_check.h"

#include <QList>
#include <QWidget>

#include <optional>

class QLabel;

namespace quorvel {

class NoticeService;
class PillButton;

class ListingFindingLine : public QWidget
{
    Q_OBJECT
public:
    ListingFindingLine(const ListingFinding &issue, EStore store, QWidget *parent = nullptr);

    QLabel *sign() const { return m_sign; }
    QLabel *text() const { return m_text; }

private:
    QLabel *m_sign;
    QLabel *m_text;
};

class ListingFieldRow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int labelWidth = 124;

    // notices: where the copy says "Copied" or that the clipboard refused; may be null.
    ListingFieldRow(const QString &label, const QString &value, std::optional<int> limit,
                    const QList<ListingFinding> &issues, EStore store, NoticeService *notices,
                    QWidget *parent = nullptr);

    QLabel *label() const { return m_label; }
    QLabel *value() const { return m_value; }
    QLabel *counter() const { return m_counter; } // null without a limit
    PillButton *copyButton() const { return m_copy; } // null for an empty value
    QList<ListingFindingLine *> findingLines() const { return m_lines; }

private:
    QLabel *m_label;
    QLabel *m_value;
    QLabel *m_counter = nullptr;
    PillButton *m_copy = nullptr;
    QList<ListingFindingLine *> m_lines;
};

// Puts the text on the clipboard and says "Copied", or that the clipboard refused it.
void copyWithNotice(const QString &text, NoticeService *notices);

} // namespace quorvel
