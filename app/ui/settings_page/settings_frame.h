#pragma once

// The settings page: the list of sections under the search field on the left, a line, and
// on the right the chosen section's groups or, while a search text is typed, what the
// search found. It rebuilds from the page controller's values and the settings record;
// the sections come from the registry. The search field lives across rebuilds, so it
// keeps its text, caret and focus, a language switch included. A field of a section's
// row is built afresh: the rebuild gives the focus and the caret back to its new self.

#include "app/ui/settings_page/settings_section_registry.h"

#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>

class QScrollArea;
class QVBoxLayout;
class QHBoxLayout;

namespace quorvel {

class Animation;
class RowFlash;
class SettingsController;
class SettingsNavItem;
class SettingsSearchField;
class SettingsSearchResults;
class SharedValueMerge;
class SquareIconButton;
class WrappedLabel;

struct SettingsFrameParts
{
    SettingsPageController *controller = nullptr;
    SettingsController *settings = nullptr; // the record in force and its changes
    const SettingsSectionRegistry *registry = nullptr;
    ServiceContainer *services = nullptr;
    // The texts in force; asked again at each rebuild, so a language switch is followed.
    std::function<const texts::Translations &()> texts;
    std::function<void()> close;
};

class SettingsFrame : public QWidget
{
    Q_OBJECT

public:
    static constexpr int maxWidth = 1040;
    static constexpr int maxHeight = 760;
    static constexpr int sideMargin = 24;
    static constexpr int topMargin = 60;
    static constexpr int sideColumnMin = 200;
    static constexpr int sideColumnMax = 236;
    static constexpr int contentColumn = 760;
    static constexpr int contentMarginMin = 24;
    static constexpr int headerHeight = 36;
    static constexpr int groupGap = 26;
    static constexpr std::chrono::milliseconds revealDuration{250};
    static constexpr double revealAt = 0.3; // of the visible height

    // The box the page takes in a window of the size.
    static QRect boxIn(const QSize &window);
    // A quarter of the body, within 200…236.
    static int sideColumnWidth(int bodyWidth);
    // The content's margin at each side: a centred column of at most 760, never under 24.
    static int contentMargin(int contentWidth);

    explicit SettingsFrame(SettingsFrameParts parts, QWidget *parent = nullptr);
    ~SettingsFrame() override;

    SettingsPageController &controller() const { return *m_parts.controller; }
    SettingsSearchField *searchField() const { return m_search; }
    QList<SettingsNavItem *> sectionItems() const { return m_items; }
    const std::vector<SettingsSection> &sections() const { return m_sections; }
    ESettingsSection currentSection() const { return m_current; }
    WrappedLabel *headerTitle() const { return m_title; }
    SquareIconButton *closeButton() const { return m_close; }
    QScrollArea *scrollArea() const { return m_scroll; }
    QWidget *sideColumn() const { return m_side; }
    QWidget *contentColumnWidget() const { return m_content; }
    // Null unless a search text is typed.
    SettingsSearchResults *searchResults() const;
    // The row shown for an entry id, or null when the section shown has none.
    QWidget *entryRow(const QString &id) const;
    // The highlight over the entry a search hit led to, or null.
    RowFlash *highlight() const;
    int highlightCount() const { return m_highlightCount; }
    Animation *revealScroll() const { return m_revealScroll.get(); }
    // Whether a rebuild is queued and has not run yet.
    bool rebuildPending() const { return m_rebuildQueued; }

    void focusSearch();
    void clearSearch();
    // Shows the entry's section, highlights its row and scrolls it into view; with
    // `focusEmptyField`, the row's first empty text field takes the keyboard, so that
    // what is still missing there can be typed at once.
    void revealEntry(ESettingsSection section, const QString &id, bool focusEmptyField = false);
    // Runs the queued rebuild now (tests, and the first show).
    void rebuildNow();
    // Rebuilds in a later turn: after a control's own pick, or a language switch.
    void requestRebuild();
    // Shows what the search text finds in a later turn, keeping the list and the body.
    void requestSearchUpdate();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The field of a row that had the focus when a rebuild began.
    struct FocusedField
    {
        QString entry; // the row's entry id
        QString name; // the field's object name within the row
        QByteArray type;
        int cursor = -1;
        int selectionStart = -1;
        int selectionLength = 0;
    };

    void rebuild();
    // The agents section's values changed: rebuilt now where they show, else marked.
    void agentsStateChanged();
    // A rebuild replaces the rows: one that ran while a menu opened from a row is open would
    // drop the pick made in it. It waits for the menu to close.
    bool waitsForAnOpenMenu();
    std::optional<FocusedField> keepFocusOnPage();
    void giveFocusBack(const FocusedField &field);
    // Moves the focus to the frame when it is on the body or the header's extra.
    void keepFocusOffBody();
    void rebuildList(const QString &query);
    void markSelectedItem(const QString &query);
    void dropSectionBody();
    void showContent(const QString &query);
    QWidget *sectionBody(const SettingsSection &section);
    QWidget *resultsPage(const QString &query);
    // Shows a page of the body laid out at the holder's width.
    void showInBody(QWidget *page);
    void layoutColumns();
    void scrollToRevealed();

    SettingsFrameParts m_parts;
    std::unique_ptr<SharedValueMerge> m_watch;
    std::vector<SettingsSection> m_sections;
    ESettingsSection m_current = ESettingsSection::general;
    QWidget *m_side;
    SettingsSearchField *m_search;
    QVBoxLayout *m_itemsColumn;
    QList<SettingsNavItem *> m_items;
    QWidget *m_line;
    QWidget *m_content;
    QHBoxLayout *m_headerRow;
    WrappedLabel *m_title;
    QPointer<QWidget> m_extra;
    SquareIconButton *m_close;
    QScrollArea *m_scroll;
    // Holds either the section's body or the search's results page; the body is kept while
    // a search shows, so clearing the search shows it again without building it anew.
    QWidget *m_bodyHolder;
    QVBoxLayout *m_bodyColumn;
    QPointer<QWidget> m_sectionBody;
    QPointer<QWidget> m_resultsPage;
    QString m_scrollKey;
    QPointer<SettingsSearchResults> m_results;
    QPointer<QWidget> m_nothingGap;
    bool m_searching = false; // a search text is typed: the results page shows
    // The sections the results page was made from; null once they are built anew.
    const std::vector<SettingsSection> *m_resultsFor = nullptr;
    std::map<QString, QPointer<QWidget>> m_entryRows;
    QPointer<RowFlash> m_flash;
    std::optional<QString> m_highlighted;
    bool m_focusRevealed = false;
    int m_highlightCount = 0;
    bool m_revealPending = false;
    std::unique_ptr<Animation> m_revealScroll;
    int m_revealFrom = 0;
    int m_revealTo = 0;
    bool m_rebuildQueued = false;
    // Whether the sections, the list and the body must be built anew: anything but the
    // search text changed. A keystroke alone only replaces the search's results.
    bool m_structureDirty = true;
    const texts::Translations *m_textsBuilt = nullptr;
};

} // namespace quorvel
