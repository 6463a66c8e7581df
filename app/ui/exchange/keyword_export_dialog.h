#pragma once
// The keyword export dialog: which keywords (picked, shown, all), with or without their
// history and over which days, in which format; then where to save it. The export runs on
// a worker while the dialog says so and offers to stop it; the notice names the file.
#include "app/keywords/numbers/keyword_row.h"
#include "app/ui/exchange/keyword_exchange_services.h"

#include <QWidget>

#include <map>
#include <vector>

class QButtonGroup;

namespace quorvel {

class DropdownPill;
class ToggleSwitch;

// What the export is asked for from a keyword page.
struct KeywordExportRequest
{
    TrackedApp app;
    std::vector<KeywordRow> picked;
    std::vector<KeywordRow> shown;
    std::vector<KeywordRow> all;
    std::vector<AppCard> rivals; // followed, in the app's order
    std::vector<ExtraNumberColumn> extraColumns;
    std::map<QString, double> marketScales;
};

enum class ExportRows { picked, shown, all };

class KeywordExportBody : public QWidget
{
    Q_OBJECT
public:
    explicit KeywordExportBody(const KeywordExportRequest &request, QWidget *parent = nullptr);

    ExportRows rows() const;
    bool withHistory() const;
    std::optional<int> days() const { return m_days; } // none: every day
    EExportFormat format() const;

    void choose(ExportRows rows);
    void chooseFormat(EExportFormat format);
    void setWithHistory(bool value);

private:
    QButtonGroup *m_rows;
    QButtonGroup *m_formats;
    ToggleSwitch *m_history;
    DropdownPill *m_period;
    std::optional<int> m_days;
};

// The rows of the request the choice names.
const std::vector<KeywordRow> &exportRowsOf(const KeywordExportRequest &request, ExportRows rows);

// Opens the dialog over the context and runs the export the user asks for.
QCoro::Task<void> openKeywordExportDialog(QWidget *context, KeywordExportRequest request,
                                          KeywordExchangeServices services);

} // namespace quorvel
