#pragma once
// The listing tab of an open app: the editors of the listing of the workspace's market,
// each counting as the user types; the listing check's tips and the tiles of the tracked
// keywords the texts hold, rebuilt on every keystroke without touching the editors; the
// read from the store, the save and the banner of a draft variant shown, not saved.
#include "app/keywords/listings/listing_page_model.h"

#include <QWidget>

#include <memory>
#include <optional>

class QBoxLayout;
class QLabel;
class QPlainTextEdit;
class QVBoxLayout;

namespace quorvel {

class BusySpinner;
class ListingFieldEditor;
class ListingPageController;
class PillButton;
class ServiceContainer;
class WorkspaceController;

class ListingPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int wideWidth = 1200;

    ListingPage(WorkspaceController &workspace, std::shared_ptr<ListingPageController> controller,
                QWidget *parent = nullptr);
    ~ListingPage() override;

    ListingPageController &controller() const { return *m_controller; }
    // The editors' texts as they stand.
    TypedListingTexts typedTexts() const;
    bool isWide() const { return m_wide; }

    ListingFieldEditor *nameEditor() const { return m_name; }
    ListingFieldEditor *subtitleEditor() const { return m_subtitle; }
    ListingFieldEditor *keywordEditor() const { return m_keywords; } // App Store only
    ListingFieldEditor *descriptionEditor() const { return m_description; } // outside the App Store
    QWidget *tipsList() const { return m_tips; }
    QLabel *heldValue() const { return m_heldValue; }
    QLabel *wholeValue() const { return m_wholeValue; }
    QWidget *notHeldPanel() const { return m_notHeld; }
    QLabel *readState() const { return m_subtitleLine; }
    PillButton *readButton() const { return m_readButton; }
    PillButton *saveButton() const { return m_saveButton; }
    BusySpinner *readSpinner() const { return m_spinner; }
    QWidget *variantBanner() const { return m_banner; }
    QWidget *descriptionBox() const { return m_descriptionBox; } // App Store only
    PillButton *copyButton() const { return m_copyButton; }
    PillButton *foldButton() const { return m_foldButton; }
    // The App Store description's full text, shown while the box is unfolded.
    QPlainTextEdit *descriptionText() const { return m_descriptionText; }
    QWidget *fieldsColumn() const { return m_fieldsColumn; }
    QWidget *descriptionColumn() const { return m_descriptionColumn; }
    QWidget *numbersColumn() const { return m_numbersColumn; }

    // Runs the page's save with the editors' texts; starts the editors afresh when it saved.
    void save();
    void readFromStore();

protected:
    void resizeEvent(QResizeEvent *event) override;
    // A theme taking the page over colours its texts again.
    void changeEvent(QEvent *event) override;

private:
    void rebuildForListing();
    void buildEditors(const StoreListing &listing);
    void restartEditors();
    void followListingChange();
    void refreshHeader();
    void refreshBanner();
    void refreshNumbers();
    void refreshDescriptionBox();
    void placeColumns();
    // The visible rows, sorted once per change of the workspace's rows, not per keystroke.
    const std::vector<KeywordRow> &visibleRows();

    WorkspaceController &m_workspace;
    std::shared_ptr<ListingPageController> m_controller;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::optional<StoreListing> m_shown; // the listing the editors started from
    TypedListingTexts m_startTexts;
    // The listing's texts each editor started over: Save writes the fields typed otherwise.
    TypedListingTexts m_startedOver;
    ListingViewKey m_viewKey; // of the listing and variant the editors started from
    QString m_builtKey; // listing key and store the editors were built for
    bool m_wide = false;
    bool m_descriptionOpen = false;
    bool m_descriptionToggled = false; // by the user: the width no longer folds it
    // What the tips and pills show now: a keystroke that leaves them as they were rebuilds neither.
    std::optional<QStringList> m_shownTips;
    std::optional<QStringList> m_shownPills;
    std::optional<std::vector<KeywordRow>> m_visibleRows;
    // The phrase matching of the tips and tiles, kept across keystrokes.
    PhraseMatchCache m_matchCache;

    QLabel *m_title = nullptr;
    QLabel *m_subtitleLine = nullptr;
    PillButton *m_readButton = nullptr;
    BusySpinner *m_spinner = nullptr;
    PillButton *m_saveButton = nullptr;
    QWidget *m_banner = nullptr;
    QLabel *m_bannerText = nullptr;
    QWidget *m_body = nullptr;
    QBoxLayout *m_columns = nullptr;
    QWidget *m_fieldsColumn = nullptr;
    QVBoxLayout *m_fieldsLayout = nullptr;
    QWidget *m_descriptionColumn = nullptr;
    QVBoxLayout *m_descriptionLayout = nullptr;
    QWidget *m_numbersColumn = nullptr;
    ListingFieldEditor *m_name = nullptr;
    ListingFieldEditor *m_subtitle = nullptr;
    ListingFieldEditor *m_keywords = nullptr;
    ListingFieldEditor *m_description = nullptr;
    QWidget *m_tipsBlock = nullptr;
    QWidget *m_tips = nullptr;
    QWidget *m_descriptionBox = nullptr;
    QLabel *m_descriptionCount = nullptr;
    PillButton *m_copyButton = nullptr;
    PillButton *m_foldButton = nullptr;
    QPlainTextEdit *m_descriptionText = nullptr;
    QLabel *m_heldValue = nullptr;
    QLabel *m_heldNote = nullptr;
    QLabel *m_wholeValue = nullptr;
    QWidget *m_notHeld = nullptr;
};

// Makes the listing tab of a workspace with its controller from the services.
QWidget *makeListingPage(ServiceContainer &services, WorkspaceController &workspace);

} // namespace quorvel
