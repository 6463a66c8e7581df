#pragma once

// The overlay of the app's own window: menus, dialogs and notices are drawn as layers
// over the window's page, not as system windows, so they stay inside the view, the glass
// behind a dialog sees the window's own page, and a screenshot of the window shows them.
// A layer is a child of the window kept above the page; it takes the theme in force where
// it was opened, and none of the opener's surface markers (it does not lie inside the
// opener). A modal layer covers the whole window and takes the keyboard while it is on
// top; a notice covers only its own box, so the page around it still takes input.

#include <QMargins>
#include <QPointer>
#include <QWidget>

namespace quorvel {

class OverlayLayer;

class AppOverlay : public QObject
{
    Q_OBJECT

public:
    // The overlay of the widget's window, made on first use; null without a widget.
    static AppOverlay *of(QWidget *widget);

    QWidget *window() const { return m_window; }
    // The area layers are placed in: the window's rectangle.
    QRect area() const;
    // The room taken by system areas at each edge (a title bar drawn by the app).
    QMargins insets() const { return m_insets; }
    void setInsets(const QMargins &insets);

    // Layers in stacking order, the top one last.
    QList<OverlayLayer *> layers() const;
    OverlayLayer *topModalLayer() const;

signals:
    void areaChanged();
    void insetsChanged();
    void layersChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class OverlayLayer;
    explicit AppOverlay(QWidget *window);
    void addLayer(OverlayLayer *layer);
    void removeLayer(OverlayLayer *layer);
    void restack();

    QWidget *m_window;
    QMargins m_insets;
    QList<QPointer<OverlayLayer>> m_layers;
};

class OverlayLayer : public QWidget
{
    Q_OBJECT

public:
    enum class Kind { modal, passive };
    // The property naming the language provider above the opener, which the texts of the
    // layer's pieces come from.
    static constexpr const char *textsProviderProperty = "quorvelTextsProvider";

    // Opens the layer over the opener's window, in the theme in force at the opener. A
    // modal layer fills the window; a passive one is placed by its owner.
    OverlayLayer(QWidget *opener, Kind kind);
    ~OverlayLayer() override;

    Kind kind() const { return m_kind; }
    AppOverlay *overlay() const { return m_overlay; }
    // The widget that opened the layer while it exists, else null.
    QWidget *opener() const { return m_opener; }

    // Closes the layer: hidden now, deleted in a later turn.
    void close();

signals:
    void closing();

protected:
    // The overlay's area or insets changed; a modal layer already fills the new area.
    virtual void relayout() {}
    bool focusNextPrevChild(bool next) override;
    void showEvent(QShowEvent *event) override;

private:
    friend class AppOverlay;
    void fitToArea();

    QPointer<AppOverlay> m_overlay;
    QPointer<QWidget> m_opener;
    Kind m_kind;
    bool m_closing = false;
};

} // namespace quorvel
