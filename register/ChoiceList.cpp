/*
 * Offers a drop-down list without free typing and reports each pick through chosen, whether the
 * user makes it or code does through setListIndex().
 */
#include "register/ChoiceList.h"

#include "store/Error.h"

namespace Register {

ChoiceList::ChoiceList(QWidget *parent) : QComboBox(parent)
{
    setEditable(false);
    connect(this, &QComboBox::activated, this, &ChoiceList::chosen);
}

void ChoiceList::setListIndex(int position)
{
    if (position < -1 || position >= count())
        throw Store::Error(380, "Недопустимое значение свойства: в списке нет элемента " +
                                    std::to_string(position) + ".",
                           "Kerlan." + objectName().toStdString());
    setCurrentIndex(position);
    // Qt's activated stays silent when code sets the index.
    emit chosen(position);
}

} // namespace Register
