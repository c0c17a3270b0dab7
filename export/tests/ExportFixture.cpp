/*
 * Sets up a test database and the real export window for tests, then drives that window by the
 * object names of its child widgets. The constructor opens the database into the shared program
 * state and loads the lookup lists from it. After openWindow has built and loaded the window, the
 * field, list and button helpers can be called; before that the window pointer is null. The SQL
 * helpers go through the same connection in that state and need no window.
 */
#include "ExportFixture.h"

#include "export/BrowsForm.h"
#include "shared/ChoiceList.h"
#include "shared/Lookups.h"
#include "store/Recordset.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace ExportTest {

ExportFixture::ExportFixture()
{
    db.open(state.cnBase);
    state.programFolder = QString::fromStdString(TestSupport::utf8(db.folder()));
    Shared::SprFacultet(state);
    Shared::SprFormObuch(state);
    Shared::SprOplata(state);
    Shared::SprPrikaz(state);
}

ExportFixture::~ExportFixture() = default;

void ExportFixture::openWindow()
{
    // The number source returns the same value on each call, so whatever the window derives from
    // it repeats from run to run.
    window = std::make_unique<Export::BrowsWindow>(state, box, viewer, [] { return std::uint64_t{20261222}; });
    window->form().setPreview(&preview);
    window->load();
    window->show();
}

QString ExportFixture::fieldText(const char *name) const
{
    // findChild gives null when the name belongs to a widget of another type, so a single-line
    // field falls through to the QLineEdit branch. The name must belong to one of the two.
    if (auto *edit = child<QPlainTextEdit>(name))
        return edit->toPlainText();
    return child<QLineEdit>(name)->text();
}

void ExportFixture::typeInto(const char *name, const QString &text)
{
    if (auto *edit = child<QPlainTextEdit>(name))
        edit->setPlainText(text);
    else
        child<QLineEdit>(name)->setText(text);
}

void ExportFixture::pick(const char *list, int position)
{
    auto *choice = child<Shared::ChoiceList>(list);
    choice->setCurrentIndex(position);
    // Qt's combo boxes send activated for a user's choice but not for setCurrentIndex, so it is
    // emitted by hand after the index is set.
    emit choice->activated(position);
}

void ExportFixture::click(const char *button)
{
    child<QPushButton>(button)->click();
}

void ExportFixture::storeTexts(int kodOplat, int kodForm, const QStringList &t)
{
    // Entries 0 to 6 go in column order from prikaz to txt_act, so the list needs at least seven.
    state.cnBase.execute(
        "INSERT INTO prikaz (kod_oplat, kod_form, prikaz, osnov, rector, preds, data_p, otvet, txt_act)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {kodOplat, kodForm, t[0].toStdString(), t[1].toStdString(), t[2].toStdString(), t[3].toStdString(),
         t[4].toStdString(), t[5].toStdString(), t[6].toStdString()});
}

std::string ExportFixture::storedText(int kodOplat, int kodForm, const char *column) const
{
    Store::Recordset rs;
    rs.open("select " + std::string(column) + " from prikaz where kod_oplat=" + std::to_string(kodOplat) +
                " and kod_form=" + std::to_string(kodForm),
            state.cnBase, Store::Option::OpenStatic, Store::Option::LockReadOnly, Store::Option::CmdText);
    if (rs.eof())
        return "<none>";
    const Store::Value v = rs.field(0);
    return v.isNull() ? "<NULL>" : v.toText();
}

int ExportFixture::scalar(const std::string &sql) const
{
    Store::Recordset rs;
    rs.open(sql, state.cnBase, Store::Option::OpenStatic, Store::Option::LockReadOnly, Store::Option::CmdText);
    // The query has to return a row, as count(*) does even over an empty table.
    return rs.field(0).toInt32();
}

int ExportFixture::prikazRows() const
{
    return scalar("select count(*) from prikaz");
}

} // namespace ExportTest
