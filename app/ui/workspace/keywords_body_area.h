#pragma once
// The body of the keywords page and its footer under it. Without the glass look the body
// fills the height the footer leaves and the footer follows it; with it the body fills the
// whole area, told to leave room under its content, and the footer floats over its bottom
// edge in a frosted glass bar 10 from the sides and the bottom.
#include <QPointer>
#include <QWidget>

namespace quorvel {

class FloatingBarMarker;
class GlassSurface;
class ThemeScope;

class KeywordsBodyArea : public QWidget
{
    Q_OBJECT
public:
    static constexpr int barMargin = 10;
    static constexpr int barPadding = 12; // inside the glass bar, at the sides
    static constexpr int barPaddingTop = 4; // and above and below the footer

    explicit KeywordsBodyArea(QWidget *footer, QWidget *parent = nullptr);

    // Takes the body in place of the one before, which goes.
    void setBody(QWidget *body);
    QWidget *body() const { return m_body; }
    QWidget *footer() const { return m_footer; }
    bool footerFloats() const { return m_floats; }
    // Follows the scrolling of the body's scroll areas, those it gained since too.
    void watchScrolling();
    // The glass bar the footer floats in, or null.
    GlassSurface *footerBar() const { return m_bar; }

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void arrange();
    void place();
    void refrost();

    QPointer<QWidget> m_body;
    QWidget *m_footer;
    FloatingBarMarker *m_marker = nullptr;
    QWidget *m_barContent = nullptr;
    GlassSurface *m_bar = nullptr;
    QPointer<const ThemeScope> m_scope;
    QMetaObject::Connection m_scopeWatch;
    bool m_floats = false;
    bool m_arranged = false;
};

} // namespace quorvel
