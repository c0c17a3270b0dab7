/*
 * Moves a shared record set from four buttons around a caption and keeps the bound fields in step
 * with it. The buttons and the public move methods all end in move(), which submits the typed
 * text, changes the row, then refreshes the fields and emits moved(). The control and its
 * FieldBinding hold the same record set, so it is replaced in both together by setRecordset().
 */
#include "reference/DataControl.h"

#include "store/Error.h"
#include "store/Recordset.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace Reference {

DataControl::DataControl(const QString &caption, App::FailureHandler onFailure, QWidget *parent)
    : QWidget(parent), m_onFailure(std::move(onFailure)), m_binding(this)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The buttons are created in their order from left to right, which is also Qt's default Tab
    // order.
    QPushButton *first = addButton("cmdFirst", QStringLiteral("|◀"), QStringLiteral("Первая запись"));
    QPushButton *previous = addButton("cmdPrevious", QStringLiteral("◀"), QStringLiteral("Предыдущая запись"));
    m_caption = new QLabel(caption, this);
    m_caption->setObjectName(QStringLiteral("lblCaption"));
    m_caption->setFrameShape(QFrame::StyledPanel);
    m_caption->setFrameShadow(QFrame::Sunken);
    m_caption->setContentsMargins(4, 0, 4, 0);
    m_caption->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    QPushButton *next = addButton("cmdNext", QStringLiteral("▶"), QStringLiteral("Следующая запись"));
    QPushButton *last = addButton("cmdLast", QStringLiteral("▶|"), QStringLiteral("Последняя запись"));
    layout->addWidget(first);
    layout->addWidget(previous);
    // Only the caption stretches: the buttons have a fixed width, so it takes all the spare room.
    layout->addWidget(m_caption, 1);
    layout->addWidget(next);
    layout->addWidget(last);
    connect(first, &QPushButton::clicked, this, &DataControl::moveFirst);
    connect(previous, &QPushButton::clicked, this, &DataControl::movePrevious);
    connect(next, &QPushButton::clicked, this, &DataControl::moveNext);
    connect(last, &QPushButton::clicked, this, &DataControl::moveLast);
}

QPushButton *DataControl::addButton(const char *name, const QString &text, const QString &accessibleName)
{
    auto *button = new QPushButton(text, this);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(accessibleName);
    // The short name is kept apart from the button's current one, so setRowsName() can be called
    // again and replaces the earlier prefix instead of adding a second.
    m_buttons.push_back({button, accessibleName});
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    button->setFixedWidth(24);
    return button;
}

void DataControl::setRowsName(const QString &rowsName)
{
    setAccessibleName(rowsName);
    for (const auto &[button, move] : m_buttons)
        button->setAccessibleName(rowsName + QStringLiteral(": ") + move.toLower());
}

QString DataControl::caption() const
{
    return m_caption->text();
}

void DataControl::setRecordset(std::shared_ptr<Store::Recordset> recordset)
{
    m_recordset = std::move(recordset);
    // The binding needs the new record set before refresh(), which would otherwise revert the
    // fields against the old one.
    m_binding.setRecordset(m_recordset);
    refresh();
}

Store::Recordset &DataControl::requireRecordset() const
{
    if (!m_recordset)
        throw Store::Error(Store::ErrorNumber::ObjectNotSet, "Элементу данных не назначен набор записей.",
                           "Kerlan." + objectName().toStdString());
    return *m_recordset;
}

void DataControl::refresh()
{
    m_binding.revert();
}

void DataControl::moveFirst()
{
    move(Move::First);
}

void DataControl::movePrevious()
{
    move(Move::Previous);
}

void DataControl::moveNext()
{
    move(Move::Next);
}

void DataControl::moveLast()
{
    move(Move::Last);
}

void DataControl::move(Move where)
{
    const bool done = App::runGuarded(
        [this, where] {
            Store::Recordset &rs = requireRecordset();
            // The typed text belongs to the row being left, so it is submitted while that row is
            // still current; an exception here skips the move.
            m_binding.submit();
            // An empty record set has no row to go to, but one with a row still being edited goes
            // on to the move.
            if (rs.recordCount() == 0 && !rs.editing())
                return;
            switch (where) {
            case Move::First:
                rs.moveFirst();
                break;
            case Move::Previous:
                // From the first row movePrevious() passes the start, bof() turns true and
                // moveFirst() returns to the first row. From the second row bof() stays false and
                // the move stands.
                if (!rs.bof())
                    rs.movePrevious();
                if (rs.bof())
                    rs.moveFirst();
                break;
            case Move::Next:
                // The same at the other end: stepping past the last row sets eof(), and moveLast()
                // comes back.
                if (!rs.eof())
                    rs.moveNext();
                if (rs.eof())
                    rs.moveLast();
                break;
            case Move::Last:
                rs.moveLast();
                break;
            }
        },
        m_onFailure);
    // After a failed move the fields are left alone, since refresh() would drop the text the user
    // typed.
    if (done) {
        refresh();
        emit moved();
    }
}

} // namespace Reference
