#pragma once

// The glass look's text field: a pill. On the page it sits on a glass control surface of
// its own, unfilled, with no outline at rest; inside glass it keeps its fill and shows the
// glass border at rest. Focused, it shows the strong border with its halo. With the glass
// look off the field is left as the theme styles it.

#include <QWidget>

namespace quorvel {

class GlassSurface;
class TextField;

class PillTextField : public QWidget
{
    Q_OBJECT

public:
    explicit PillTextField(TextField *field, QWidget *parent = nullptr);

    TextField *field() const { return m_field; }
    // The glass control surface under the field, when it has one now.
    GlassSurface *surface() const { return m_surface; }

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void updateForm();

    TextField *m_field;
    GlassSurface *m_surface = nullptr;
};

} // namespace quorvel
