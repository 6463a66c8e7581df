#pragma once
// The numbers mode of the import dialog: the source the numbers are kept under, the
// columns of the phrase, the country, the volume and the difficulty with each number
// column's scale, whether the phrases join the app's keywords too, the first lines as
// read and what goes where. The AI can read the columns in place of the user.
#include "app/ui/exchange/number_columns_ai.h"
#include "app/ui/exchange/number_import.h"

#include <QWidget>

#include <memory>

class QCheckBox;
class QLabel;
class QVBoxLayout;

namespace quorvel {

class DropdownPill;
class NumberScaleRow;
class PillButton;
class TextField;

class NumberImportBody : public QWidget
{
    Q_OBJECT
public:
    // `fileName` is empty for a pasted table; `reader` none without a ready AI.
    NumberImportBody(TrackedApp app, ParsedKeywordFile file, QString fileName, QString sourceName,
                     std::vector<NumberFileLayout> layouts, std::shared_ptr<NumberColumnReader> reader,
                     QWidget *parent = nullptr);

    const TrackedApp &app() const { return m_app; }
    const ParsedKeywordFile &file() const { return m_file; }
    const NumberImportColumns &columns() const { return m_columns; }
    QString sourceName() const;
    bool onlyNumbers() const;
    void setOnlyNumbers(bool only);
    // The numbers the import keeps, planned for today's day key.
    const NumberImportPlan &plan() const { return m_plan; }
    const KeywordImportPlan &phrasePlan() const { return m_phrasePlan; }
    bool canImport() const;

    void setColumns(const NumberImportColumns &columns);
    // Runs the AI's reading; its trouble, when any, shows in the body.
    QCoro::Task<void> readColumnsWithAi();
    QStringList summaryLines() const;
    QStringList firstLines() const;

signals:
    void planChanged();

private:
    void rebuildColumnPickers();
    void replan();
    QString columnLabel(std::optional<int> column) const;
    DropdownPill *columnPicker(const char *name, std::optional<int> current, bool optional,
                               std::function<void(std::optional<int>)> pick);

    TrackedApp m_app;
    ParsedKeywordFile m_file;
    NumberImportColumns m_columns;
    std::shared_ptr<NumberColumnReader> m_reader;
    NumberImportPlan m_plan;
    KeywordImportPlan m_phrasePlan;
    TextField *m_source = nullptr;
    QLabel *m_sourceNeeded = nullptr;
    PillButton *m_aiRead = nullptr;
    QLabel *m_aiTrouble = nullptr;
    QWidget *m_pickers = nullptr;
    QVBoxLayout *m_pickerColumn = nullptr;
    QCheckBox *m_onlyNumbers = nullptr;
    QLabel *m_lines = nullptr;
    QLabel *m_summary = nullptr;
    int m_columnCount = 0;
};

} // namespace quorvel
