/*
 * Measures one row label for each text length and answers later labels of that length from a
 * cache, which a font or style change empties.
 */
#include "register/RowNumberHeader.h"

#include <QAbstractItemModel>
#include <QEvent>

namespace Register {

QSize RowNumberHeader::sectionSizeFromContents(int logicalIndex) const
{
    // Without a model there is no label length to look up, so this size is not cached.
    if (!model())
        return QHeaderView::sectionSizeFromContents(logicalIndex);
    const qsizetype length = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString().size();
    const auto known = m_sizeByLength.find(length);
    if (known != m_sizeByLength.end())
        return known->second;
    const QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    m_sizeByLength.emplace(length, size);
    return size;
}

bool RowNumberHeader::event(QEvent *event)
{
    // Another font or style measures the digits anew.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_sizeByLength.clear();
    // The cache is emptied first, so a measurement made while the base class handles the event
    // cannot get an old size.
    return QHeaderView::event(event);
}

} // namespace Register
