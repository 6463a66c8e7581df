#pragma once

// The repositories a catalog search found, one painted row each: the name and its marks
// (trusted, installed, a newer version) on the first line, the description on the second
// and the owner, language and stars on the third. Every text is drawn as plain text and
// cut with an ellipsis at the row's width: names and descriptions come from anyone.

#include <QAbstractScrollArea>
#include <QString>

#include <vector>

namespace quorvel {

struct CatalogListRow
{
    QString key; // the repository's full name
    QString name;
    QString description;
    QString detail;
    bool trusted = false;
    bool installed = false;
    bool update = false;
    bool operator==(const CatalogListRow &) const = default;
};

// The words of the marks, from the text tables.
struct CatalogMarkTexts
{
    QString trusted;
    QString installed;
    QString update;
};

class CatalogList : public QAbstractScrollArea
{
    Q_OBJECT

public:
    static constexpr int rowHeight = 68;

    explicit CatalogList(CatalogMarkTexts marks, QWidget *parent = nullptr);

    void setRows(std::vector<CatalogListRow> rows);
    const std::vector<CatalogListRow> &rows() const { return m_rows; }
    // The chosen row, or -1.
    int current() const { return m_current; }
    void setCurrent(int row);
    QString currentKey() const;
    // Chooses the row of the key; false when no row has it.
    bool setCurrentKey(const QString &key);

    // Where a row and its marks are drawn, in the viewport's coordinates (empty when the
    // row has no such mark). The marks of a row, right to left from its end.
    QRect rowRect(int row) const;
    QRect markRect(int row, int mark) const; // 0 trusted, 1 installed, 2 update
    // The first line's name as drawn, cut to its room.
    QString shownName(int row) const;
    QString shownDescription(int row) const;

    QSize sizeHint() const override;

signals:
    void currentChanged(int row);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct MarkBox
    {
        QRect box;
        QString text;
        int kind = 0;
    };
    std::vector<MarkBox> marksOf(int row) const;
    void updateRange();
    void scrollToRow(int row);

    CatalogMarkTexts m_marks;
    std::vector<CatalogListRow> m_rows;
    int m_current = -1;
};

} // namespace quorvel
