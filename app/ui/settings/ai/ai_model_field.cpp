/*
 * Offers the models of one connection under a text field that accepts any id. Typing, picks, focus
 * changes and an arriving listing all end in showOptions, which filters the loaded models by the
 * field's text, sizes the list and decides whether it is visible. What the user does is also
 * reported to a ModelFieldState held weakly, so each handler locks it first and copes with it
 * being gone. Arrow keys are caught by an event filter on the field, because the list itself takes
 * no focus.
 */
#include "app/ui/settings/ai/ai_model_field.h"

#include "app/ai/clients/ai_error.h"
#include "app/ai/clients/ai_gateway.h"
#include "app/ai/clients/ai_services.h"
#include "app/ai/settings/model_options.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/glass/text_field.h"

#include <QKeyEvent>
#include <QListView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// Used both for a row's size hint and for the list's height, so the two must keep coming from the
// same constant.
constexpr int optionHeight = 36;

// Two lines: the id, and under it the detail in the secondary colour.
class OptionDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QWidget *view = option.widget;
        const Palette &palette = paletteOf(view);
        // The view hands the same painter to every row, so font and pen changes have to be undone
        // at the end.
        painter->save();
        // Selection is tested before hover, so the highlighted row keeps its fill while the mouse
        // is over it.
        if (option.state & QStyle::State_Selected)
            painter->fillRect(option.rect, palette.colour(PaletteRole::selectedFill));
        else if (option.state & QStyle::State_MouseOver)
            painter->fillRect(option.rect, palette.colour(PaletteRole::hover));
        const QRect box = option.rect.adjusted(10, 2, -10, -2);
        const QString detail = index.data(ModelOptionsModel::detailRole).toString();
        QFont idFont = option.font;
        idFont.setPixelSize(13);
        painter->setFont(idFont);
        painter->setPen(palette.colour(PaletteRole::text));
        const QFontMetrics idMetrics(idFont);
        const QString id = idMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, box.width());
        if (detail.isEmpty()) {
            painter->drawText(box, Qt::AlignVCenter | Qt::AlignLeft, id);
        } else {
            // The two lines meet in the middle of the row. For a row at y 0 and 36 high, the box
            // spans 2 to 33; the id sits at the bottom of 2 to 17, and the detail at the top of
            // the half starting at 17 + 1 = 18.
            painter->drawText(QRect(box.left(), box.top(), box.width(), box.height() / 2), Qt::AlignBottom, id);
            QFont detailFont = idFont;
            detailFont.setPixelSize(11);
            painter->setFont(detailFont);
            painter->setPen(palette.colour(PaletteRole::textSecondary));
            painter->drawText(QRect(box.left(), box.center().y() + 1, box.width(), box.height() / 2), Qt::AlignTop,
                              QFontMetrics(detailFont).elidedText(detail, Qt::ElideRight, box.width()));
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {100, optionHeight}; }
};

} // namespace

void ModelOptionsModel::setOptions(std::vector<AiModelEntry> options)
{
    // The vector may change only between these two calls. The reset also makes an attached view
    // drop its current index and selection, so no highlight survives a new set of options.
    beginResetModel();
    m_options = std::move(options);
    endResetModel();
}

int ModelOptionsModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the invisible root has rows, so a valid parent reports none.
    return parent.isValid() ? 0 : int(m_options.size());
}

QVariant ModelOptionsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_options.size()))
        return {};
    const AiModelEntry &entry = m_options[std::size_t(index.row())];
    if (role == Qt::DisplayRole)
        return entry.id;
    if (role == detailRole)
        return entry.detail;
    return {};
}

AiModelField::AiModelField(std::weak_ptr<ModelFieldState> state, AiGateway *gateway, AiConnection connection,
                           QString currentModel, QWidget *parent)
    : QWidget(parent)
    , m_state(std::move(state))
    , m_gateway(gateway)
    , m_connection(std::move(connection))
    , m_currentModel(std::move(currentModel))
    , m_field(new TextField(this))
    , m_list(new QListView(this))
    , m_options(this)
{
    setObjectName(QStringLiteral("aiModelField"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_field->setObjectName(QStringLiteral("modelText"));
    // The text is restored before showOptions runs, as the filter reads it. setText does not emit
    // textEdited, so restoring is not recorded as typing.
    if (const auto kept = m_state.lock())
        m_field->setText(kept->text());
    m_field->setPlaceholderText(aiText(aiKindOf(m_connection.service) == EAiKind::agent ? "settings.ai.modelAgentHint"
                                                                                        : "settings.ai.modelHint"));
    m_field->installEventFilter(this);
    column->addWidget(m_field);

    m_list->setObjectName(QStringLiteral("modelOptions"));
    m_list->setModel(&m_options);
    // The view does not own its delegate; giving it the list as parent is what frees it.
    m_list->setItemDelegate(new OptionDelegate(m_list));
    m_list->setUniformItemSizes(true);
    m_list->setFocusPolicy(Qt::NoFocus); // a click on an option leaves the focus in the field
    m_list->setMouseTracking(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->hide();
    column->addWidget(m_list);

    // textEdited fires for the user's edits only, so the setText calls in pick and in the Enter
    // handler do not come back here.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (const auto kept = m_state.lock())
            kept->type(text);
        m_list->clearSelection();
        showOptions();
    });
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        const auto kept = m_state.lock();
        if (!kept)
            return;
        // Enter takes the current option only if the state says the highlight is the keyboard's.
        // Otherwise the optional stays empty and the typed text stands, even if it matches no
        // option.
        std::optional<QString> highlighted;
        if (kept->keyboardHighlight() && m_list->currentIndex().isValid())
            highlighted = m_list->currentIndex().data().toString();
        if (highlighted)
            m_field->setText(*highlighted);
        kept->enter(highlighted);
    });
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) { pick(index.data().toString()); });
    showOptions();
    loadModels();
}

void AiModelField::pick(const QString &modelId)
{
    // The text is set first because showOptions filters by it.
    m_field->setText(modelId);
    if (const auto kept = m_state.lock())
        kept->pick(modelId);
    showOptions();
}

void AiModelField::loadModels()
{
    // Without a gateway no listing is asked for: modelsLoaded stays false and modelsArrived is not
    // emitted.
    if (!m_gateway)
        return;
    // Numbers the listing. If request 2 starts while 1 is pending, the answer to 1 finds m_request
    // at 2 and is ignored, whichever comes first.
    const int request = ++m_request;
    QPointer<AiModelField> self(this);
    QCoro::connect(m_gateway->modelsOfConnection(m_connection), this,
                   [self, request](std::vector<AiModelEntry> models) {
                       // A field gone, or a newer listing asked for, drops this answer.
                       if (!self || request != self->m_request)
                           return;
                       self->m_models = std::move(models);
                       self->m_loaded = true;
                       // The options are rebuilt before the signal, so its listeners see models
                       // and options in step.
                       self->showOptions();
                       emit self->modelsArrived();
                   });
}

void AiModelField::showOptions()
{
    m_options.setOptions(modelOptions(m_models, m_field->text(), m_currentModel));
    // Only whole rows are shown: 320 / 36 gives 8, so twenty options make a list 288 high that
    // scrolls, while three make one of 108.
    const int rows = std::min<int>(int(m_options.options().size()), listHeightMax / optionHeight);
    m_list->setFixedHeight(std::min(listHeightMax, rows * optionHeight));
    setListShown(m_field->hasFocus() && !m_options.options().empty());
}

void AiModelField::setListShown(bool shown)
{
    if (m_list->isVisible() != shown)
        m_list->setVisible(shown);
}

bool AiModelField::eventFilter(QObject *watched, QEvent *event)
{
    // Once the state is gone the filter handles nothing, and arrow keys reach the field as usual.
    // Returning true below swallows a key; a break lets the field have it too.
    const auto kept = m_state.lock();
    if (watched != m_field || !kept)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        kept->focusChanged(true);
        showOptions();
        break;
    case QEvent::FocusOut:
        kept->focusChanged(false);
        // Built afresh, closed.
        m_list->clearSelection();
        m_list->setCurrentIndex({});
        showOptions();
        setListShown(false);
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Down && key != Qt::Key_Up)
            break;
        const bool listShown = m_list->isVisible();
        // The state may claim the arrow press for itself. Then the first option becomes current if
        // none is, and the highlight does not move further on this press.
        if (kept->arrowKey(listShown)) {
            if (!m_list->currentIndex().isValid() && m_options.rowCount() > 0)
                m_list->setCurrentIndex(m_options.index(0));
            return true;
        }
        if (listShown && m_options.rowCount() > 0) {
            // Without a current index row() is -1, so Down gives 0 and Up gives -2, clamped to 0.
            // At either end the clamp keeps the highlight in place instead of wrapping round.
            const int row =
                std::clamp(m_list->currentIndex().row() + (key == Qt::Key_Down ? 1 : -1), 0, m_options.rowCount() - 1);
            m_list->setCurrentIndex(m_options.index(row));
            m_list->scrollTo(m_options.index(row), QAbstractItemView::PositionAtCenter);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quorvel
