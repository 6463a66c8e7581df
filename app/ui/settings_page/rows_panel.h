#pragma once

// Rows stacked and stretched to the width inside the app's panel, on the faint fill and
// with no inner padding.

#include <QWidget>

namespace quorvel {

class SurfacePanel;

class RowsPanel : public QWidget
{
    Q_OBJECT

public:
    explicit RowsPanel(const QList<QWidget *> &rows, QWidget *parent = nullptr);

    SurfacePanel *panel() const { return m_panel; }
    QList<QWidget *> rows() const { return m_rows; }

protected:
    void changeEvent(QEvent *event) override;

private:
    // The panel's colour is fixed when it is made: a theme change makes it again.
    void buildPanel();

    QList<QWidget *> m_rows;
    QWidget *m_content;
    SurfacePanel *m_panel = nullptr;
    QRgb m_fill = 0;
};

} // namespace quorvel
