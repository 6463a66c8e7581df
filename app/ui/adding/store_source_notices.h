#pragma once
// What the add dialogs show of stores that no module reads: the notice that takes the
// place of a search, and the one-line reminder of the stores not connected yet.
#include "app/core/util/enums.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace quorvel {

namespace texts {
class Translations;
}

class PillButton;

// A switched-off extension, a title naming the store (or a general one for none), a text,
// and the way to the data-source settings when there is one.
class NoSourcesNotice : public QWidget
{
    Q_OBJECT
public:
    NoSourcesNotice(std::optional<EStore> store, std::function<void()> openSources, const texts::Translations &texts,
                    QWidget *parent = nullptr);

    std::optional<EStore> store() const { return m_store; }
    QString title() const;
    QString text() const;
    // Null when there is no settings page to open.
    PillButton *sourcesButton() const { return m_button; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<EStore> m_store;
    QLabel *m_title;
    QLabel *m_text;
    PillButton *m_button = nullptr;
};

// Opens the data-source settings over the window of `context`; nothing once it is gone.
std::function<void()> sourceSettingsOpener(QWidget *context);

// "Not connected: RuStore", with the way to the data-source settings when there is one.
class UnconnectedStoresReminder : public QWidget
{
    Q_OBJECT
public:
    UnconnectedStoresReminder(QList<EStore> stores, std::function<void()> openSources, const texts::Translations &texts,
                              QWidget *parent = nullptr);

    QList<EStore> stores() const { return m_stores; }
    QString text() const;

private:
    QList<EStore> m_stores;
    QLabel *m_label;
};

} // namespace quorvel
