#pragma once

#include "app/keywords/directions/top_rivals.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace quorvel {

class PillButton;

// Said where competitors would stand side by side and none is followed: the apps most
// often in front of the open app as chips that follow them, and a button that finds any
// app of the store.
class NoRivalsNote : public QWidget
{
    Q_OBJECT
public:
    static constexpr int maxChips = 5;

    NoRivalsNote(const QString &note, const QString &noteWithSuggestions, std::vector<TopRival> suggestions,
                 std::function<void(const AppCard &)> follow, std::function<void()> findApp, QWidget *parent = nullptr);

    QList<PillButton *> chips() const { return m_chips; }
    PillButton *findButton() const { return m_find; }

private:
    QList<PillButton *> m_chips;
    PillButton *m_find = nullptr;
};

// At most five apps often in front of the open app in the rows shown, neither of its
// rival records (followed or ignored) nor of its developer.
std::vector<TopRival> rivalSuggestions(const TrackedApp &app, const std::vector<KeywordRow> &rows,
                                       const QSet<QString> &recordIds);

} // namespace quorvel
