#pragma once
// The place of the selected keyword's detail panel: a raised panel with the phrase and
// its country, and a close button that clears the selection.
#include "app/keywords/numbers/keyword_row.h"

#include <QWidget>

#include <functional>

class QLabel;

namespace quorvel {

class KeywordDetailSlot : public QWidget
{
    Q_OBJECT
public:
    static constexpr double cornerRadius = 16;

    KeywordDetailSlot(const KeywordRow &row, std::function<void()> close, QWidget *parent = nullptr);

    QString rowKey() const { return m_key; }
    QLabel *phraseLabel() const { return m_phrase; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_key;
    QLabel *m_phrase = nullptr;
};

} // namespace quorvel
