#pragma once

#include <QObject>
#include <QPointer>

#include <memory>
#include <string>
#include <vector>

class QLineEdit;

namespace Store {
class Recordset;
} // namespace Store

namespace Reference {

// Binds text fields to columns of a record set's current row, in the spirit of QDataWidgetMapper:
// revert() shows the current row in the fields (blank when there is no current row, during AddNew
// or for a Null), and submit() carries the text the user typed into a field since then back into
// the current row, as a pending edit the record set stores on Update or on its next move.
// Only fields the user edited are written, so moving through rows writes nothing by itself.
class FieldBinding : public QObject {
    Q_OBJECT
public:
    explicit FieldBinding(QObject *parent = nullptr);

    void setRecordset(std::shared_ptr<Store::Recordset> recordset);
    void addMapping(QLineEdit *field, const std::string &column);

    void revert();
    // Raises the store's error for a text the column cannot take; fields before it are written.
    void submit();

private:
    struct Mapping {
        QPointer<QLineEdit> field;
        std::string column;
        bool edited = false;
    };
    std::shared_ptr<Store::Recordset> m_recordset;
    std::vector<Mapping> m_mappings;
};

} // namespace Reference
