#pragma once
// One field of a variant while it is edited: its label and count against the limit, the
// text field, and under it the check's findings about the field. The editor reports each
// change; the findings come back from the page's new evaluation through setFindings, which
// leaves the text field as it is (text, caret, selection, undo, focus).
#include "app/core/util/enums.h"
#include "app/keywords/listings/listing_check.h"

#include <QList>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;

namespace quorvel {

class ListingFindingLine;

struct VariantFieldEditorLook
{
    QString label = {};
    std::optional<int> limit = std::nullopt;
    QString hint = {};
    int lines = 1; // above 1 a multi-line field of that many lines
};

class VariantFieldEditor : public QWidget
{
    Q_OBJECT
public:
    VariantFieldEditor(const VariantFieldEditorLook &look, const QString &text, const QList<ListingFinding> &findings,
                       EStore store, QWidget *parent = nullptr);

    QString text() const;
    // Only what differs is redrawn.
    void setFindings(const QList<ListingFinding> &findings);
    // The label, counter and findings in the colours of the theme now in force.
    void followTheme();

    QLineEdit *lineEdit() const { return m_line; } // null for a multi-line field
    QPlainTextEdit *textEdit() const { return m_text; } // null for a single line
    QWidget *field() const;
    QLabel *counter() const { return m_counter; } // null without a limit
    QList<ListingFindingLine *> findingLines() const { return m_lines; }

signals:
    void edited(const QString &text);

private:
    void onTextChanged();
    void updateCounter();

    std::optional<int> m_limit;
    EStore m_store;
    QLineEdit *m_line = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QLabel *m_label;
    QLabel *m_counter = nullptr;
    QVBoxLayout *m_findingBox;
    QList<ListingFinding> m_findings;
    QList<ListingFindingLine *> m_lines;
};

} // namespace quorvel
