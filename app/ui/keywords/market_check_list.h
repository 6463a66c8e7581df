#pragma once
// A column of markets to tick, one market row each, with a note after the language where
// one is given. A market that cannot be chosen keeps a box that cannot be ticked.
#include <QStringList>
#include <QWidget>

class QCheckBox;

namespace quorvel {

struct MarketCheckEntry
{
    QString code;
    bool enabled = true;
    QString note; // after the language, as " · " and the note
};

class MarketCheckList : public QWidget
{
    Q_OBJECT
public:
    MarketCheckList(QList<MarketCheckEntry> entries, const QStringList &chosen, QWidget *parent = nullptr);

    // The ticked markets, in the order of the entries.
    QStringList chosen() const;
    QCheckBox *boxOf(const QString &code) const;
    QStringList codes() const;

signals:
    void chosenChanged();

private:
    QList<MarketCheckEntry> m_entries;
    QList<QCheckBox *> m_boxes;
};

} // namespace quorvel
