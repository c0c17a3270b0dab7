#pragma once

#include <QHeaderView>
#include <QSize>

#include <map>

namespace Register {

// The grid's row numbers. A header sizes itself from the labels of its first and last hundred
// sections, laying out each label's text; the register's grid is given a new model at every load
// of the register (each surname search, each saved change), and those 200 layouts were a sixth of
// a search. Numbers of one length take the room of the first one measured: the digits of the
// grid's font are all of one width.
class RowNumberHeader : public QHeaderView {
public:
    // Clickable and highlighting, as a table view's own vertical header is.
    explicit RowNumberHeader(QWidget *parent = nullptr) : QHeaderView(Qt::Vertical, parent)
    {
        setSectionsClickable(true);
        setHighlightSections(true);
    }

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;
    bool event(QEvent *event) override;

private:
    mutable std::map<qsizetype, QSize> m_sizeByLength;
};

} // namespace Register
