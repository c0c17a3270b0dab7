/*
 * Shows the full text of a control as a tool tip when the control is too narrow for it. TextTips
 * filters the events of a window's controls and, on a tool tip request, asks truncatedText() for
 * the text. That function picks a measurement by the control's type, since each leaves a different
 * part of its width for text. An empty answer means there is nothing to add, and the event goes on
 * to the control as usual.
 */
#include "shared/TextTips.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QToolTip>

namespace Shared {

namespace {

// Room the styles leave between a line edit's contents rectangle and its text, on each side.
constexpr int kLineEditMargin = 2;

bool exceeds(const QWidget *w, const QString &text, int width)
{
    // Text exactly as wide as the room still fits; one pixel more counts as cut.
    return !text.isEmpty() && w->fontMetrics().horizontalAdvance(text) > width;
}

QString lineEditText(const QLineEdit *edit)
{
    // In the other echo modes the field hides what is typed, and a tool tip must not reveal it.
    if (edit->echoMode() != QLineEdit::Normal)
        return {};
    QStyleOptionFrame option;
    option.initFrom(edit);
    // A field without a frame has no border to subtract, so its width is passed as 0 and the style
    // leaves more room for the text.
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    const QRect contents =
        edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit).marginsRemoved(edit->textMargins());
    // The margin counts on both sides: a contents width of 100 leaves 96 pixels for the text.
    return exceeds(edit, edit->text(), contents.width() - 2 * kLineEditMargin) ? edit->text() : QString();
}

QString comboText(const QComboBox *combo)
{
    // An editable combo box draws its text in an inner line edit, so that one is measured instead.
    if (combo->isEditable() && combo->lineEdit())
        return lineEditText(combo->lineEdit());
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = false;
    option.frame = combo->hasFrame();
    option.currentText = combo->currentText();
    // The style's edit field leaves out the arrow button, which the combo box's own width would
    // include.
    const QRect field =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    return exceeds(combo, combo->currentText(), field.width()) ? combo->currentText() : QString();
}

QString cellText(const QAbstractItemView *view, QPoint pos)
{
    const QModelIndex index = view->indexAt(pos);
    if (!index.isValid())
        return {};
    const QString text = index.data(Qt::DisplayRole).toString();
    // The item delegate draws the text inside the focus frame's margin on each side.
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    // With a focus margin of 2, margin is 3, so a cell 100 pixels wide holds 94 pixels of text.
    return exceeds(view, text, view->visualRect(index).width() - 2 * margin) ? text : QString();
}

QString labelText(const QLabel *label)
{
    // Measuring one line says nothing here: rich text would be measured with its tags, and wrapped
    // text runs over several lines.
    if (label->textFormat() == Qt::RichText || label->wordWrap())
        return {};
    const QString text = label->text();
    return exceeds(label, text, label->contentsRect().width() - 2 * label->margin()) ? text : QString();
}

} // namespace

QString truncatedText(const QWidget *control, QPoint pos)
{
    if (const auto *edit = qobject_cast<const QLineEdit *>(control))
        return lineEditText(edit);
    if (const auto *combo = qobject_cast<const QComboBox *>(control))
        return comboText(combo);
    if (const auto *view = qobject_cast<const QAbstractItemView *>(control))
        return cellText(view, pos);
    if (const auto *label = qobject_cast<const QLabel *>(control))
        return labelText(label);
    return {};
}

TextTips::TextTips(QWidget *window) : QObject(window)
{
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (auto *view = qobject_cast<QAbstractItemView *>(w))
            view->viewport()->installEventFilter(this); // a grid's tool tips arrive at its viewport
        else if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QLabel *>(w))
            w->installEventFilter(this);
    }
}

bool TextTips::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget)
        return false;
    QWidget *control = widget;
    // The viewport received the event, but the view has the model and the tool tip. The position
    // stays in viewport coordinates, which indexAt() expects.
    if (auto *view = qobject_cast<QAbstractItemView *>(widget->parentWidget()); view && view->viewport() == widget)
        control = view;
    const auto *help = static_cast<QHelpEvent *>(event);
    const QString text = truncatedText(control, help->pos());
    if (text.isEmpty() || control->toolTip().contains(text))
        return false; // the control's own tool tip, if any, or one that already says it all
    QToolTip::showText(help->globalPos(), text, widget);
    // Stops the event here, so the control does not replace this tip with its own.
    return true;
}

} // namespace Shared
