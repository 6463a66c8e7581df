#pragma once
// One app of a keyword's search results as the detail panel lists them: its place, icon,
// name (bolder when its title matches the phrase), subtitle and how often it stands above
// the open app, its size and rating, and a follow or unfollow button. The open app's own
// row has the selected fill and no button.
#include "app/core/records/domain_records.h"
#include "app/keywords/numbers/keyword_row.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace quorvel {

class SquareIconButton;

struct TopAppRowInputs
{
    std::optional<QString> ownStoreId; // the open app's store id
    bool followed = false;
    int aheadCount = 0;
    std::function<void(const AppCard &)> follow;
    std::function<void(const AppCard &)> unfollow;
};

// The not-hidden scanned rows of the market where the app stands before the open app (or
// the open app is not ranked there).
int topAppAheadCount(const std::vector<KeywordRow> &rows, const QString &marketCode, const QString &storeId);

class TopAppRow : public QWidget
{
    Q_OBJECT
public:
    TopAppRow(int place, AppCard card, double titleScore, QString marketCode, TopAppRowInputs inputs,
              QWidget *parent = nullptr);

    bool isOwnApp() const { return m_own; }
    QString nameText() const { return m_name; }
    QString subline() const { return m_subline; }
    QString sizeLine() const { return m_size; }
    bool isNameBold() const { return m_bold; }
    // The follow or unfollow button; null for the own app.
    SquareIconButton *actionButton() const { return m_action; }
    QString storeId() const { return m_card.id; }
    bool isFollowed() const { return m_followed; }
    // The rivals changed: the button follows.
    void setFollowed(bool followed);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void buildAction();

    AppCard m_card;
    TopAppRowInputs m_inputs;
    bool m_followed = false;
    bool m_own = false;
    bool m_bold = false;
    QString m_name;
    QString m_subline;
    QString m_size;
    SquareIconButton *m_action = nullptr;
};

} // namespace quorvel
