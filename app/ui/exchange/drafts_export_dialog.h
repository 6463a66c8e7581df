#pragma once
// The drafts export dialog: the chosen variants of an app's listing languages copied as
// text, written into a store-metadata folder or saved as a table. A localization whose
// countries chose different variants asks for one pick; the languages left out are
// listed apart.
#include "app/keywords/drafts/chosen_export.h"
#include "app/keywords/drafts/variant_text.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class QButtonGroup;

namespace quorvel {

class FileChooserService;
class NoticeService;
class PillButton;
class ServiceContainer;

// What the dialog reaches of the app: the notices, the file chooser and the clipboard.
struct DraftsExportServices
{
    NoticeService *notices = nullptr;
    FileChooserService *files = nullptr;
    // Puts a text on the clipboard; false when the clipboard refused it.
    std::function<bool(const QString &)> copyText;
};

DraftsExportServices draftsExportServicesOf(ServiceContainer &services);

class DraftsExportBody : public QWidget
{
    Q_OBJECT
public:
    explicit DraftsExportBody(ChosenExportPlan plan, QWidget *parent = nullptr);

    const ChosenExportPlan &plan() const { return m_plan; }
    const ExportPicks &picks() const { return m_picks; }
    // Records the option picked for the group and shows it checked.
    void setGroupPick(int group, int variantPosition);
    // Buttons stay off while a write runs.
    void setBusy(bool busy);

Q_SIGNALS:
    void copyRequested();
    void folderRequested();
    void tableRequested(quorvel::EExportFormat format);

private:
    ChosenExportPlan m_plan;
    ExportPicks m_picks;
    std::map<int, QButtonGroup *> m_pickButtons;
    QList<PillButton *> m_actions;
};

// The folder the user picks for the metadata, or none.
QCoro::Task<std::optional<QString>> pickExportFolder(QWidget *context, FileChooserService *files);

// The dialog's copy action: the text of the picks on the clipboard and the dialog
// closed; a pick missing shows its error and keeps the dialog open. True when closed.
bool copyChosenVariants(const DraftsExportBody &body, const DraftsExportServices &services);

// Opens the dialog over the host with the page's plan and runs what the user asks for;
// ends when the dialog closes.
QCoro::Task<void> openDraftsExportDialog(QWidget *host, ChosenExportPlan plan, DraftsExportServices services);

} // namespace quorvel
