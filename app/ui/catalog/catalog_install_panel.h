#pragma once

// The install of the chosen repository as the catalog shows it, step by step: the line of
// what runs now (downloading, the AI reading the code), the findings box of the check,
// the notes that go with it (what guards the module, why it was refused, what to do),
// and the buttons of what the user may do next: confirm, trust the repository, open the
// AI settings, try again, or fill in the settings the installed module still needs.

#include <QStringList>
#include <QWidget>

#include <vector>

namespace quorvel {

class BusySpinner;
class PillButton;
class WrappedLabel;

enum class CatalogInstallStep { idle, working, findings, refused, done, failed };

struct CatalogFindingShown
{
    QString kind; // the kind's word ("network", "files" …)
    QString text;
    QString file; // the file it was seen in, or empty
    bool operator==(const CatalogFindingShown &) const = default;
};

// What the panel shows, in words already made.
struct CatalogInstallShown
{
    CatalogInstallStep step = CatalogInstallStep::idle;
    QString line; // what runs now, the result, or the error
    // The findings box: shown when the headline is not empty.
    QString headline;
    bool highRisk = false;
    std::vector<CatalogFindingShown> findings;
    QString findingsFoot; // "No findings." or the checked-by note
    QStringList notes; // in order, below the box
    QStringList problemNotes; // refusal texts, in the warning colour
    QString confirm; // the confirm button's word, empty for none
    bool offerDecline = false; // "Don't install" beside it
    bool offerTrust = false;
    bool offerAiSettings = false;
    bool offerRetry = false;
    bool offerSettings = false; // the installed module reads nothing until its settings are filled in
    bool operator==(const CatalogInstallShown &) const = default;
};

class CatalogInstallPanel : public QWidget
{
    Q_OBJECT
public:
    struct Labels
    {
        QString trust;
        QString aiSettings;
        QString retry;
        QString settings;
        QString decline;
    };
    explicit CatalogInstallPanel(Labels labels, QWidget *parent = nullptr);

    void setShown(const CatalogInstallShown &shown);
    const CatalogInstallShown &shown() const { return m_shown; }

    QWidget *findingsBox() const { return m_box; }
    WrappedLabel *line() const { return m_line; }
    PillButton *confirmButton() const { return m_confirm; }
    PillButton *trustButton() const { return m_trust; }
    PillButton *aiSettingsButton() const { return m_aiSettings; }
    PillButton *retryButton() const { return m_retry; }
    PillButton *settingsButton() const { return m_settings; }
    PillButton *declineButton() const { return m_decline; }
    // The texts of the box, the notes and the problem notes, in order.
    QStringList boxLines() const;
    QStringList noteLines() const;

signals:
    // Another step or other texts are shown.
    void shownChanged();
    void confirmAsked();
    void trustAsked();
    void aiSettingsAsked();
    void retryAsked();
    void settingsAsked();
    void declineAsked();

private:
    void clearLines(QWidget *holder);

    Labels m_labels;
    CatalogInstallShown m_shown;
    BusySpinner *m_spinner;
    WrappedLabel *m_line;
    QWidget *m_box;
    QWidget *m_notes;
    PillButton *m_confirm;
    PillButton *m_trust;
    PillButton *m_aiSettings;
    PillButton *m_retry;
    PillButton *m_settings;
    PillButton *m_decline;
};

} // namespace quorvel
