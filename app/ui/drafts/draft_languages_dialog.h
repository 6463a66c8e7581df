#pragma once
// The dialog that drafts several listing languages at once: the languages to draft (one
// row per group of the app's markets that share a listing), a chosen variant of another
// language to write them all from, and instructions for the AI.
#include "app/core/records/domain_records.h"
#include "app/keywords/drafts/draft_records.h"
#include "app/ui/drafts/draft_launch_dialog.h"

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>
#include <vector>

class QCheckBox;

namespace quorvel {

class DialogLayer;
class DraftInstructionsField;
class PillButton;

struct DraftLanguagesResult
{
    std::optional<ChosenVariant> base;
    QStringList marketCodes; // the first market of each ticked group, in the groups' order
    QString instructions; // trimmed
    bool operator==(const DraftLanguagesResult &) const = default;
};

// "<countries of the variant's language> · goal · name" in the drafting texts' form.
QString baseVariantSummary(const ChosenVariant &variant, bool isIdea, const QStringList &appMarkets);
// "today, 09:05", "yesterday, 23:10", "7 Mar, 12:00": local time, the day told against today.
QString draftTimeText(const QDateTime &stamp, const QDate &today);

struct DraftLanguagesInputs
{
    TrackedApp app;
    std::vector<ListingDraft> drafts;
    QString pageMarket;
    QString lastInstructions;
    QDate today;
    DraftingNotice notice;
};

class DraftLanguagesDialog : public QWidget
{
    Q_OBJECT
public:
    static constexpr int dialogWidth = 520;
    static constexpr int basePillWidth = 420;

    explicit DraftLanguagesDialog(DraftLanguagesInputs inputs, QWidget *parent = nullptr);

    const std::vector<std::pair<QString, QStringList>> &groups() const { return m_groups; }
    const std::vector<ChosenVariant> &chosenVariants() const { return m_chosen; }
    std::optional<int> baseIndex() const { return m_base; }
    QSet<QString> tickedKeys() const { return m_ticked; }
    QList<QCheckBox *> rows() const { return m_rows; }
    // The row's subtitle, empty when it has none.
    QString rowSubtitle(int row) const;
    // The base as text, whole; the pill shows it cut to one line.
    QString baseText() const;
    PillButton *basePill() const { return m_basePill; }
    DraftLanguagesResult result() const;
    bool canStart() const { return !m_ticked.isEmpty(); }

    // A negative index or none sets no base; the ticked groups stay as they are.
    void pickBase(std::optional<int> index);
    void setTicked(const QString &key, bool ticked);

signals:
    void canStartChanged(bool canStart);

private:
    void showBase();

    DraftLanguagesInputs m_inputs;
    std::vector<std::pair<QString, QStringList>> m_groups;
    std::vector<ChosenVariant> m_chosen;
    std::map<QString, QDateTime> m_draftTimes;
    std::optional<int> m_base;
    QSet<QString> m_ticked;
    PillButton *m_basePill = nullptr;
    QList<QCheckBox *> m_rows;
    QStringList m_subtitles;
    DraftInstructionsField *m_instructions = nullptr;
};

DialogLayer *buildDraftLanguagesDialog(QWidget *context, DraftLanguagesInputs inputs);
// Shows the dialog with the instructions field focused; the choice, or none.
QCoro::Task<std::optional<DraftLanguagesResult>> showDraftLanguagesDialog(QWidget *context,
                                                                          DraftLanguagesInputs inputs);

} // namespace quorvel

Q_DECLARE_METATYPE(quorvel::DraftLanguagesResult)
