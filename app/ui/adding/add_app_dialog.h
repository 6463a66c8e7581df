#pragma once
// The dialog in which the user finds an app in a store and picks it: a name or a store
// link searched in the form's market, the found apps as rows, a click closes it with the
// app. Its search state is a find-an-app form controller made for the opening.
#include "app/core/records/domain_records.h"

#include <qcoro/qcorotask.h>

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace quorvel {

namespace texts {
class Translations;
}

class FindAppFormController;
class MarketFlagPicker;
class SegmentedChoice;
class SettingsController;
class TextField;
class ValueBuilder;

struct AddAppDialogOptions
{
    QString title;
    QString marketCode = QStringLiteral("us");
    bool allowStoreChange = false;
    bool askKind = false;
    // Marks found apps already tracked in the form's market; empty: no badges.
    std::function<bool(const AppCard &card, const QString &marketCode)> isTracked;
    std::optional<AppCard> presetCard; // its store id is the first search text
    EAppKind kind = EAppKind::mine;
};

struct AddAppChoice
{
    AppCard card;
    EAppKind kind;
    QString marketCode;
};

// None when closed without a choice.
QCoro::Task<std::optional<AddAppChoice>> showAddAppDialog(QWidget *context, AddAppDialogOptions options);

// The field, its market picker and the kind choice, on one line.
class AddAppSearchRow : public QWidget
{
    Q_OBJECT
public:
    AddAppSearchRow(bool askKind, EAppKind kind, std::function<void(const QString &)> pickMarket,
                    std::function<void(EAppKind)> pickKind, const texts::Translations &texts,
                    QWidget *parent = nullptr);

    TextField *field() const { return m_field; }
    // Null when the store has one market.
    MarketFlagPicker *marketPicker() const { return m_picker; }
    SegmentedChoice *kindChoice() const { return m_kindChoice; }
    // The store's hint and the market's picker.
    void showFor(EStore store, const QString &marketCode);
    void setKind(EAppKind kind);

private:
    TextField *m_field;
    MarketFlagPicker *m_picker = nullptr;
    SegmentedChoice *m_kindChoice = nullptr;
    std::function<void(const QString &)> m_pickMarket;
    const texts::Translations &m_texts;
    EStore m_store = EStore::appStore;
    QString m_market;
};

// The dialog's body over its form: rebuilt from the form's market and the settings, the
// results area from the form's found apps, flags and notices.
class AddAppDialogBody : public QWidget
{
    Q_OBJECT
public:
    static constexpr int dialogWidth = 600;
    static constexpr int dialogHeight = 560;

    AddAppDialogBody(std::shared_ptr<FindAppFormController> form, SettingsController &settings,
                     AddAppDialogOptions options, std::function<void(AddAppChoice)> pick,
                     const texts::Translations &texts, std::function<void()> openSources = {},
                     QWidget *parent = nullptr);
    ~AddAppDialogBody() override;

    FindAppFormController &form() const { return *m_form; }
    EAppKind kind() const { return m_kind; }
    // Null while the store is off (the body is only the notice).
    AddAppSearchRow *searchRow() const;
    ValueBuilder *resultsArea() const;
    // Searches the form's store for the field's text.
    void search();

private:
    QWidget *buildResults(class BuildScope &scope);

    std::shared_ptr<FindAppFormController> m_form;
    SettingsController &m_settings;
    AddAppDialogOptions m_options;
    std::function<void(AddAppChoice)> m_pick;
    std::function<void()> m_openSources;
    // Taken from the opener: the dialog's layer stands outside the page's translations.
    const texts::Translations &m_texts;
    EAppKind m_kind;
    QString m_text; // the field's text, kept across rebuilds
    ValueBuilder *m_body;
};

} // namespace quorvel
