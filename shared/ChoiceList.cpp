/*
 * Sends every selection through one signal, chosen: a user's pick arrives by way of activated, one
 * made in code by way of setListIndex, for which Qt emits no activated.
 */
#include "shared/ChoiceList.h"

#include "store/Error.h"

#include <QWheelEvent>

namespace Shared {

ChoiceList::ChoiceList(QWidget *parent) : QComboBox(parent)
{
    setEditable(false);
    // Strong focus covers Tab and click but not the wheel, so the focus test in wheelEvent holds.
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QComboBox::activated, this, &ChoiceList::chosen);
}

void ChoiceList::setListIndex(int position)
{
    // In an empty list even position 0 is refused; -1 still passes.
    if (position < -1 || position >= count())
        throw Store::Error(Store::ErrorNumber::InvalidPropertyValue,
                           "Недопустимое значение свойства: в списке нет элемента " + std::to_string(position) + ".",
                           "Kerlan." + objectName().toStdString());
    setCurrentIndex(position);
    emit chosen(position);
}

void ChoiceList::wheelEvent(QWheelEvent *event)
{
    if (!hasFocus()) {
        event->ignore(); // let the window behind scroll instead
        return;
    }
    QComboBox::wheelEvent(event);
}

} // namespace Shared
