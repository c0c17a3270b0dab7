/*
 * Builds the register window for the tests and lets them look inside it and at the table behind
 * it. load() has to come first: the widget lookups go through window, which is null until then,
 * and load() sees to it that state.cnBase is open, the connection on which stored() and
 * storedCount() read. Widgets are found by type and object name.
 */
#include "RegisterFixture.h"

namespace RegisterTest {

RegisterFixture::RegisterFixture(int applicants) : db(applicants)
{
    // Only counts the calls, so that a test can check programEnds and run on.
    children.endProgram = [this] { ++programEnds; };
}

RegisterFixture::~RegisterFixture() = default;

void RegisterFixture::load()
{
    if (state.cnBase.state() != Store::Option::StateOpen) // a test may open it its own way
        db.open(state.cnBase);
    window = std::make_unique<Register::MainWindow>(state, box, children);
    window->loadWindow();
    window->show();
}

QLineEdit *RegisterFixture::text(const char *name) const
{
    auto *w = window->findChild<QLineEdit *>(name);
    // Reports a missing widget but does not stop: the null pointer is still returned.
    EXPECT_NE(w, nullptr) << name;
    return w;
}

Shared::ChoiceList *RegisterFixture::list(const char *name) const
{
    auto *w = window->findChild<Shared::ChoiceList *>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
}

QPushButton *RegisterFixture::button(const char *name) const
{
    auto *w = window->findChild<QPushButton *>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
}

QScrollBar *RegisterFixture::hBase() const
{
    return window->findChild<QScrollBar *>("hBase");
}

QTableView *RegisterFixture::grid() const
{
    return window->findChild<QTableView *>("dbBase");
}

QString RegisterFixture::counter() const
{
    return window->findChild<QLabel *>("lblInfo")->text();
}

QStringList RegisterFixture::fields() const
{
    return {text("txtFamily")->text(), text("txtName")->text(), text("txtOtch")->text(), text("txtKolBal")->text()};
}

Store::Value RegisterFixture::stored(int kodId, const std::string &column) const
{
    Store::Recordset rs;
    // kodId must be in the table, since the first row is read straight away.
    rs.open("select " + column + " from abitur where kod_id=" + std::to_string(kodId) + ";", state.cnBase,
            Store::Option::OpenStatic, Store::Option::LockReadOnly, Store::Option::CmdText);
    return rs.field(0);
}

int RegisterFixture::storedCount() const
{
    Store::Recordset rs;
    rs.open("select count(*) from abitur;", state.cnBase, Store::Option::OpenStatic, Store::Option::LockReadOnly,
            Store::Option::CmdText);
    return rs.field(0).toInt32();
}

} // namespace RegisterTest
