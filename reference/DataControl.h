#pragma once

#include "app/ErrorReporter.h"
#include "reference/FieldBinding.h"

#include <QWidget>

#include <memory>
#include <utility>
#include <vector>

class QLabel;
class QPushButton;

namespace Store {
class Recordset;
} // namespace Store

namespace Reference {

// A data control: its caption between buttons that move to the first, previous, next and last row
// of the record set the window assigns to it (it has no connection or query of its own). The text
// fields bound to it show that record set's current row; what the user typed into them is carried
// back into the row before a move, so a move stores it (and a refused value stops the move).
// A move past either end stays on the first or last row. Failures go to the handler it is given.
//
// The record set has no events of its own: code that changes its current row or starts a new
// row calls refresh() so the fields follow.
class DataControl : public QWidget {
    Q_OBJECT
public:
    DataControl(const QString &caption, App::FailureHandler onFailure, QWidget *parent = nullptr);

    QString caption() const;
    // Names the control and its move buttons for a screen reader ("Записи областей: первая
    // запись"), so that two data controls of one window can be told apart by their buttons.
    void setRowsName(const QString &rowsName);
    void setRecordset(std::shared_ptr<Store::Recordset> recordset);
    const std::shared_ptr<Store::Recordset> &recordset() const { return m_recordset; }
    // The assigned record set; error 91 when none has been assigned yet.
    Store::Recordset &requireRecordset() const;
    FieldBinding &binding() { return m_binding; }

    // The bound fields show the current row again; text typed and not yet carried back is dropped.
    void refresh();

    void moveFirst();
    void movePrevious();
    void moveNext();
    void moveLast();

signals:
    void moved();

private:
    enum class Move { First, Previous, Next, Last };
    void move(Move where);
    QPushButton *addButton(const char *name, const QString &text, const QString &accessibleName);

    App::FailureHandler m_onFailure;
    std::shared_ptr<Store::Recordset> m_recordset;
    FieldBinding m_binding;
    QLabel *m_caption;
    // The move buttons with the name each has on its own.
    std::vector<std::pair<QPushButton *, QString>> m_buttons;
};

} // namespace Reference
