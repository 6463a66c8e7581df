#pragma once
// The top-apps view of the keywords tab: the keyword table with, after the rank (for an
// idea the titles count) and the number columns, the icons of the apps that lead each
// keyword's search, as many as the view's width allows (3 to 10). The open app and its
// rivals are ringed, big apps with a weak rating marked; a click on an icon opens the
// app's menu, where it can be followed as a rival or dropped as one.
#include "app/keywords/views/top_apps_layout.h"
#include "app/ui/keywords/keyword_list_columns.h"
#include "app/ui/keywords/keyword_table_view.h"
#include "app/ui/store_widgets/app_card_menu.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace quorvel {

class KeywordTableHost;
class KeywordWorkspace;

struct TopAppsViewInputs
{
    KeywordTableHost *host = nullptr;
    KeywordWorkspace *workspace = nullptr;
    // What the number columns show, as the list has it; the view sets its own room.
    KeywordListColumnsInputs numbers;
    std::optional<QString> ownStoreId;
    std::function<bool(const QString &storeId)> isRival;
    std::function<void(const AppCard &card)> follow;
    std::function<void(const AppCard &card)> unfollow;
    AppCardMenuServices menus;
};

class TopAppsView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int rankLeast = 56;
    static constexpr int directLeast = 92;

    TopAppsView(TopAppsViewInputs inputs, std::vector<KeywordRow> rows, QWidget *parent = nullptr);

    // Other rows, or the same with other rivals: the table is built again.
    void setRows(std::vector<KeywordRow> rows);
    void refresh();

    const TopAppsColumn &appsColumn() const { return m_apps; }
    int firstColumnWidth() const { return m_first; }
    int numbersWidth() const { return m_numbersWidth; }
    KeywordTableView *table() const { return m_table; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    TopAppsColumn columnForWidth(int width) const;
    void rebuild();
    QList<QWidget *> headers() const;
    QList<QWidget *> cells(const KeywordRow &row) const;
    QWidget *firstCell(const KeywordRow &row) const;
    QWidget *appsCell(const KeywordRow &row) const;

    TopAppsViewInputs m_inputs;
    std::vector<KeywordRow> m_rows;
    std::shared_ptr<const KeywordListColumns> m_numbers;
    int m_first = 0;
    int m_numbersWidth = 0;
    TopAppsColumn m_apps;
    QPointer<KeywordTableView> m_table;
};

} // namespace quorvel
