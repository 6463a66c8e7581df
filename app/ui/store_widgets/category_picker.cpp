/*
 * Asks the user for a category in a dialog and hands the tapped row's code to the awaiting caller.
 * Each row holds a closure with its code; a tap sends that code to the dialog layer, whose result
 * the coroutine is waiting for. The rows are made before the layer, because the dialog is measured
 * first, so they reach it through a shared pointer that is filled in later.
 */
#include "app/ui/store_widgets/category_picker.h"

#include "app/texts/translations.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/app_icons.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/shared/translation_provider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace quorvel {

namespace {

constexpr int rowHeight = 36;

// One choice: its name, and the check mark at its end when it is the current one.
class CategoryRow : public QWidget
{
public:
    CategoryRow(const CategoryChoice &choice, bool current, std::function<void()> pick, QWidget *parent)
        : QWidget(parent)
        , m_current(current)
        , m_pick(std::move(pick))
    {
        // rowOf finds a row by this name, so both have to build it the same way. The row of the
        // empty code is named by the prefix alone.
        setObjectName(QStringLiteral("category/") + choice.id);
        setProperty("current", current);
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint the row when the pointer enters or leaves; paintEvent reads underMouse
        // and would otherwise leave an old highlight standing.
        setAttribute(Qt::WA_Hover);
        setFixedHeight(rowHeight);
        auto *row = new QHBoxLayout(this);
        // The right margin is the check mark's place: 10 to the edge, 18 for the icon and 6 before
        // it, 34 in all. It is kept on rows without a mark too, so a long name never runs under
        // it. The icon's numbers in paintEvent have to match.
        row->setContentsMargins(10, 0, 10 + 18 + 6, 0);
        auto *name = new QLabel(this);
        name->setTextFormat(Qt::PlainText);
        name->setText(choice.name);
        name->setFont(LogicalFont(13, 400).font());
        row->addWidget(name, 1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (underMouse()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(paletteHover(this));
            painter.drawRoundedRect(rect(), 8, 8);
        }
        if (m_current)
            paintIcon(painter, AppIcon::check, QRectF(width() - 10 - 18, (height() - 18) / 2.0, 18, 18),
                      paletteText(this));
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_pick();
    }

private:
    bool m_current;
    std::function<void()> m_pick;
};

} // namespace

std::vector<CategoryChoice> categoryPickerChoices(EStore store, const texts::Translations &texts)
{
    std::vector<CategoryChoice> choices{{QString(), texts.ideas().noCategory()}};
    for (CategoryChoice &choice : storeCategories(store, texts))
        choices.push_back(std::move(choice));
    return choices;
}

CategoryPickerBody::CategoryPickerBody(std::vector<CategoryChoice> choices, const QString &current,
                                       std::function<void(const QString &code)> pick, QWidget *parent)
    : QWidget(parent)
    , m_choices(std::move(choices))
{
    setObjectName(QStringLiteral("categoryPicker"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // A current code that is not among the choices leaves the rows all unchecked.
    for (const CategoryChoice &choice : m_choices) {
        const QString code = choice.id;
        column->addWidget(new CategoryRow(
            choice, code == current, [pick, code] { pick(code); }, this));
    }
}

QWidget *CategoryPickerBody::rowOf(const QString &code) const
{
    return findChild<QWidget *>(QStringLiteral("category/") + code, Qt::FindDirectChildrenOnly);
}

QCoro::Task<std::optional<QString>> pickStoreCategory(QWidget *context, EStore store, QString current)
{
    if (!context)
        co_return std::nullopt;
    const texts::Translations &texts = texts::uiTextsOf(context);
    // The rows finish the layer once it is open; a tap after that does nothing.
    auto layer = std::make_shared<QPointer<DialogLayer>>();
    const auto makeDialog = [&](std::optional<int> height) {
        auto *body = new CategoryPickerBody(categoryPickerChoices(store, texts), current, [layer](const QString &code) {
            if (*layer)
                (*layer)->finish(QVariant(code));
        });
        return new AppDialog(texts.ideas().categoryTitle(), body, categoryPickerWidth, height);
    };
    AppDialog *dialog = makeDialog(std::nullopt);
    // The first dialog has no fixed height so that its natural one can be measured. At 500 it is
    // kept; at 700 it is deleted, not yet shown, and a second one is made with the height fixed at
    // 560.
    if (dialog->naturalHeight(categoryPickerWidth) > categoryPickerMostHeight) {
        delete dialog;
        dialog = makeDialog(categoryPickerMostHeight);
    }
    auto *opened = new DialogLayer(context, dialog);
    *layer = opened;
    // Cancel finishes with no value at all, while the first row finishes with a value holding the
    // empty code. That keeps "closed" apart from "no category" in the returned optional.
    auto *cancel = new PillButton(texts.common().cancel(), [opened] { opened->finish(std::nullopt); });
    cancel->setObjectName(QStringLiteral("cancelButton"));
    dialog->addAction(cancel);
    // The button was added after the layer had taken the dialog, so the layer is laid out again
    // before it shows.
    opened->relayout();
    // Held in a local of its own, so that nothing after the wait touches the layer or the dialog.
    const PendingResult<QVariant> result = opened->result();
    opened->show();
    const std::optional<QVariant> value = co_await result;
    if (!value)
        co_return std::nullopt;
    co_return value->toString();
}

} // namespace quorvel
