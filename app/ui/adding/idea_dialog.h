#pragma once
// The dialog in which the user describes an idea before it is created: what the app
// would do, and, under "More settings", its name, charts category, the app it is
// patterned on and the phrases to start with; above them the store (when several have
// sources) and the countries. The caller creates the idea from the answer.
#include "app/core/settings/app_settings.h"
#include "app/core/util/enums.h"

#include <qcoro/qcorotask.h>

#include <QString>
#include <QStringList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QPlainTextEdit;

namespace quorvel {

namespace texts {
class Translations;
}

class DialogLayer;
class MoreSettingsToggle;
class PillButton;
class SegmentedChoice;
class TextField;

// An existing store app the idea starts from.
struct IdeaBasedOn
{
    QString marketCode;
    QString name;
    QString storeId;

    bool operator==(const IdeaBasedOn &) const = default;
};

struct IdeaCategoryOption
{
    QString id;
    QString label;
};

// What the dialog may be opened with; every field may stay empty.
struct IdeaDialogPresets
{
    std::optional<IdeaBasedOn> basedOn;
    std::optional<EStore> preferredStore;
    QString name;
    QString about;
    // A category id of the preferred store.
    QString category;
    // Market codes of the preferred store.
    QStringList markets;
    // Keyword rows and rivals the caller will carry over to the idea.
    int keywordCount = 0;
    int rivalCount = 0;
};

struct IdeaDialogResult
{
    QString about; // trimmed
    QString category;
    QStringList markets;
    QString name; // trimmed
    QStringList phrases;
    std::optional<IdeaBasedOn> basedOn;
    EStore store = EStore::appStore;
};

// What the dialog takes from the program: the settings in force, whether an AI serves
// smart work, and the pickers it opens over itself. A picker left empty leaves its
// button off.
struct IdeaDialogServices
{
    AppSettings settings;
    bool aiReady = false;
    // The chosen market codes for the store, or none when cancelled.
    std::function<QCoro::Task<std::optional<QStringList>>(QWidget *context, QStringList initial, QString title,
                                                          EStore store)>
        pickMarkets;
    // The store's categories, sorted by label.
    std::function<std::vector<IdeaCategoryOption>(EStore store)> categoriesOf;
    // An app of the store of the market code, or none when closed.
    std::function<QCoro::Task<std::optional<IdeaBasedOn>>(QWidget *context, QString marketCode)> pickBasedOn;
    // The way from the notice of a store without sources to the data-source settings.
    std::function<void()> openSources;
};

// The phrases of the keywords field: split at every line break and comma, each trimmed,
// empty ones dropped, order and repeats kept.
QStringList ideaPhrasesOf(const QString &text);
// The market the based-on pick opens on for a store: "us", "gp-us", "rs-ru".
QString defaultMarketOfStore(EStore store);

// The choices and the rules that decide the store, markets and category in force.
class IdeaDialogState
{
public:
    IdeaDialogState(IdeaDialogPresets presets, const AppSettings &settings);

    const IdeaDialogPresets &presets() const { return m_presets; }
    // The stores the choice offers: those with sources, when not opened from an app.
    std::vector<EStore> offeredStores() const;
    EStore storeInForce() const;
    bool storeInForceEnabled() const;
    QStringList marketsInForce(EStore store) const;
    QString categoryInForce() const;
    const std::optional<IdeaBasedOn> &basedOnApp() const { return m_basedOn; }
    bool presetCountsShown() const;

    // Another store: the category and the based-on app go; picks per store stay.
    void chooseStore(EStore store);
    void chooseMarkets(EStore store, QStringList codes);
    void chooseCategory(QString id);
    void chooseBasedOn(IdeaBasedOn app);

private:
    IdeaDialogPresets m_presets;
    AppSettings m_settings;
    std::optional<EStore> m_chosenStore;
    std::map<EStore, QStringList> m_marketsByStore;
    std::optional<QString> m_category;
    std::optional<IdeaBasedOn> m_basedOn;
};

// The dialog's body: its fields and picker rows, kept in step with the state.
class IdeaDialogBody : public QWidget
{
    Q_OBJECT
public:
    static constexpr int dialogWidth = 480;

    // The texts and the pickers' place come from the context (the widget the dialog
    // was opened from): the dialog's own layer lies outside the window's translations.
    IdeaDialogBody(QWidget *context, IdeaDialogPresets presets, IdeaDialogServices services);

    const IdeaDialogState &state() const { return m_state; }
    // False when the store in force has no sources: the body is the notice alone.
    bool canCreate() const { return m_about != nullptr; }
    QPlainTextEdit *aboutField() const { return m_about; }
    QPlainTextEdit *phrasesField() const { return m_phrases; }
    TextField *nameField() const { return m_name; }
    SegmentedChoice *storeChoice() const { return m_storeChoice; }
    bool isMoreOpen() const { return m_moreOpen; }
    void setMoreOpen(bool open);
    MoreSettingsToggle *moreToggle() const { return m_moreToggle; }
    QWidget *moreSection() const { return m_more; }
    PillButton *marketsButton() const { return m_marketsButton; }
    PillButton *categoryButton() const { return m_categoryButton; }
    PillButton *basedOnButton() const { return m_basedOnButton; }
    QLabel *marketsLabel() const { return m_marketsLabel; }
    QLabel *categoryLabel() const { return m_categoryLabel; }
    QLabel *basedOnLabel() const { return m_basedOnLabel; }
    QLabel *countsLine() const { return m_countsLine; }
    // Enabled only while the trimmed about text is not empty.
    bool aboutGiven() const;
    IdeaDialogResult result() const;

signals:
    void aboutChanged();
    // The body's height may have changed.
    void layoutChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void takeColours();
    QCoro::Task<void> pickMarkets();
    QCoro::Task<void> pickCategory();
    QCoro::Task<void> pickBasedOn();
    void refresh();

    QPointer<QWidget> m_context;
    const texts::Translations *m_texts;
    IdeaDialogState m_state;
    IdeaDialogServices m_services;
    bool m_moreOpen = false;
    QPlainTextEdit *m_about = nullptr;
    QPlainTextEdit *m_phrases = nullptr;
    TextField *m_name = nullptr;
    SegmentedChoice *m_storeChoice = nullptr;
    MoreSettingsToggle *m_moreToggle = nullptr;
    QWidget *m_more = nullptr;
    QLabel *m_marketsLabel = nullptr;
    PillButton *m_marketsButton = nullptr;
    QLabel *m_categoryLabel = nullptr;
    PillButton *m_categoryButton = nullptr;
    QLabel *m_basedOnLabel = nullptr;
    PillButton *m_basedOnButton = nullptr;
    QLabel *m_countsLine = nullptr;
};

// The dialog's panel and its layer over the context's window, not yet shown; the answer
// goes into `answer` when create is pressed.
DialogLayer *buildIdeaDialog(QWidget *context, IdeaDialogPresets presets, IdeaDialogServices services,
                             std::shared_ptr<std::optional<IdeaDialogResult>> answer);

// The category dialog: "no category" first, then the store's categories; the chosen id
// (empty for none), or nothing when dismissed.
QCoro::Task<std::optional<QString>> pickStoreCategory(QWidget *context, std::vector<IdeaCategoryOption> categories,
                                                      QString current);

// What the dialog takes from the root above the context: the settings in force, the
// smart AI test and the pickers of the app.
IdeaDialogServices ideaDialogServicesOf(QWidget *context);

// Shows the dialog, the about field focused; the answer, or nothing when cancelled.
QCoro::Task<std::optional<IdeaDialogResult>> openIdeaDialog(QWidget *context, IdeaDialogPresets presets,
                                                            IdeaDialogServices services);

} // namespace quorvel
