#pragma once

// The formula editor: a name, the kind (a script that changes the built-in formula, or an
// expression per number), the fields of that kind in the monospace font, what a formula
// can use, the check on one app's searched keywords in the formula worker, and Save.

#include "app/core/records/domain_records.h"
#include "app/core/settings/app_settings.h"
#include "app/keywords/numbers/builtin_kit.h"
#include "app/keywords/numbers/formula_check.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QPlainTextEdit;
class QVBoxLayout;

namespace quorvel {

namespace texts {
class Translations;
}

class DialogLayer;
class PillButton;
class SegmentedChoice;
class ServiceContainer;
class SettingsRow;
class TextField;

// A text field in the monospace font that grows with its lines from `least` to `most`.
QPlainTextEdit *monospaceField(int least, int most, QWidget *parent);

class FormulaEditorBody : public QWidget
{
    Q_OBJECT
public:
    FormulaEditorBody(std::optional<Formula> formula, BuiltInFormula builtIn, ServiceContainer *services,
                      const texts::Translations &texts, QWidget *parent = nullptr);

    Formula formulaFromEditor() const;
    // The error or the quiet message under the fields, or none.
    std::optional<QString> message() const;
    bool canSave() const;
    bool isScript() const { return m_script; }
    void setScript(bool script);

    TextField *nameField() const { return m_name; }
    QPlainTextEdit *codeField() const { return m_code; }
    QPlainTextEdit *volumeField() const { return m_volume; }
    QPlainTextEdit *difficultyField() const { return m_difficulty; }
    PillButton *resetButton() const { return m_reset; }
    PillButton *checkButton() const { return m_check; }
    SegmentedChoice *kindSwitch() const { return m_kind; }
    QLabel *messageLabel() const { return m_message; }
    QWidget *results() const { return m_results; }

    void setApps(std::vector<TrackedApp> apps);
    const std::vector<TrackedApp> &apps() const { return m_apps; }
    std::optional<QString> chosenApp() const { return m_chosen; }
    void chooseApp(const QString &appId);
    bool isChecking() const { return m_checking; }
    void runCheck();
    // The result shown (none before a check and after a failed one).
    const std::optional<FormulaCheckResult> &lastCheck() const { return m_result; }
    // Why the last check did not run, as the editor says it; none after one that ran.
    const std::optional<QString> &checkFailure() const { return m_failure; }

signals:
    void changed();
    void checkEnded();

private:
    void refresh();
    void showResult();
    void buildCheckRow();

    std::optional<Formula> m_given;
    QString m_id;
    BuiltInFormula m_builtIn;
    ServiceContainer *m_services;
    const texts::Translations &m_texts;
    bool m_script = true;
    TextField *m_name;
    SegmentedChoice *m_kind;
    PillButton *m_reset;
    QPlainTextEdit *m_code;
    QWidget *m_simple;
    QPlainTextEdit *m_volume;
    QPlainTextEdit *m_difficulty;
    QLabel *m_message;
    QWidget *m_checkRow;
    PillButton *m_check = nullptr;
    QWidget *m_results;
    std::vector<TrackedApp> m_apps;
    std::optional<QString> m_chosen;
    bool m_checking = false;
    std::optional<FormulaCheckResult> m_result;
    std::optional<QString> m_failure;
};

// Opens the editor, empty for a new formula or filled from the one given.
DialogLayer *showFormulaEditor(QWidget *context, ServiceContainer &services, std::optional<Formula> formula = {});

} // namespace quorvel
