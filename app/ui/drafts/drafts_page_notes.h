#pragma once
// The notes above a draft's cards: one line each, an information mark and the text in
// the note's colour, followed by a 4 pixel gap when there is any.
#include "app/ui/drafts/drafts_page_layout.h"

#include <QWidget>

#include <vector>

class QVBoxLayout;

namespace quorvel {

class DraftsPageNotes : public QWidget
{
    Q_OBJECT
public:
    explicit DraftsPageNotes(QWidget *parent = nullptr);

    // Rebuilds the lines only when the notes changed.
    void setNotes(const std::vector<DraftPageNote> &notes);
    const std::vector<DraftPageNote> &notes() const { return m_notes; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void tintLines();

    std::vector<DraftPageNote> m_notes;
    QVBoxLayout *m_lines;
    bool m_built = false;
};

} // namespace quorvel
