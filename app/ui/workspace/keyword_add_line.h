#pragma once
// The add line of the keywords page: the phrase field, the choice of markets the phrases
// go to (when the app has more than one) and the Add button, beside the field or, where
// they would cut its hint, under it. Enter or Add adds the field's phrases; a failed add
// puts the text back while the field is still empty.
#include "app/core/records/domain_records.h"
#include "app/ui/workspace/keyword_targets.h"
#include "app/ui/workspace/typed_phrases.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QGridLayout;
class QLineEdit;

namespace quorvel {

class NoticeService;
class PillButton;

// What the add line reads of the page and what it adds through.
struct KeywordAddInputs
{
    std::function<std::optional<TrackedApp>()> app;
    std::function<QString()> marketCode;
    AddPhrasesCall add;
    NoticeService *notices = nullptr;
    // Whether the page shows no keyword now (the count of visible rows is 0 and the
    // hidden ones are not shown).
    std::function<bool()> showsNoKeywords;
    // The page's reopen-add flag: on while phrases go in from the empty page.
    std::function<void(bool)> setReopenAdd;
};

// The target choice lives with the page, so a rebuilt add line keeps it.
struct KeywordTargetState
{
    KeywordTargetChoice choice = KeywordTargetChoice::current;
    QStringList chosen;
};

class KeywordAddLine : public QWidget
{
    Q_OBJECT
public:
    KeywordAddLine(KeywordAddInputs inputs, KeywordTargetState *targets, bool autofocus, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    PillButton *targetButton() const { return m_target; }
    PillButton *addButton() const { return m_add; }
    QStringList targetMarkets() const;

    // Adds the field's phrases: nothing for blank text or no market; else the field is
    // cleared and the phrases go to the chosen markets.
    QCoro::Task<void> pastePhrasesFromField();
    void setTargetChoice(KeywordTargetChoice choice);

signals:
    // An add finished (successfully or not).
    void addFinished(bool failed);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<void> openTargetMenu();
    void updateTargetLabel();
    // Puts the buttons beside the field or on a line under it.
    void placeButtons(bool below);
    void followWidth();

    KeywordAddInputs m_inputs;
    KeywordTargetState *m_targets;
    bool m_autofocus = false;
    QGridLayout *m_grid = nullptr;
    bool m_buttonsBelow = false;
    QLineEdit *m_field = nullptr;
    PillButton *m_target = nullptr;
    PillButton *m_add = nullptr;
};

} // namespace quorvel
