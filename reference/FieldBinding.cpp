/*
 * Carries text between line edits and a record set's current row. Typing marks a field, submit()
 * writes the marked ones and revert() drops the marks, so submit() must come before a row change.
 * setRecordset() alone leaves fields and marks untouched.
 */
#include "reference/FieldBinding.h"

#include "app/Texts.h"
#include "store/Recordset.h"

#include <QLineEdit>

namespace Reference {

namespace {
QString shownText(const Store::Recordset *recordset, const std::string &column)
{
    if (!recordset || recordset->state() != Store::Option::StateOpen)
        return QString();
    if (!recordset->editing() && (recordset->eof() || recordset->bof()))
        return QString();
    return App::storedAsText(recordset->field(column));
}
} // namespace

FieldBinding::FieldBinding(QObject *parent) : QObject(parent)
{
}

void FieldBinding::setRecordset(std::shared_ptr<Store::Recordset> recordset)
{
    m_recordset = std::move(recordset);
}

void FieldBinding::addMapping(QLineEdit *field, const std::string &column)
{
    const std::size_t index = m_mappings.size();
    m_mappings.push_back({field, column, false});
    // Captures the index because push_back may move the mappings. textEdited is not emitted by
    // setText(), so revert() marks nothing.
    connect(field, &QLineEdit::textEdited, this, [this, index] { m_mappings[index].edited = true; });
}

void FieldBinding::revert()
{
    for (Mapping &m : m_mappings) {
        m.edited = false;
        if (m.field)
            m.field->setText(shownText(m_recordset.get(), m.column));
    }
}

void FieldBinding::submit()
{
    if (!m_recordset)
        return;
    for (Mapping &m : m_mappings) {
        if (!m.edited || !m.field)
            continue;
        m_recordset->setField(m.column, Store::Value(m.field->text().toStdString()));
        // Reached only when setField() succeeds, so a refused text stays marked.
        m.edited = false;
    }
}

} // namespace Reference
