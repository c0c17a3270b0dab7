#pragma once

#include "app/ProgramState.h"
#include "register/MainWindow.h"
#include "shared/ChoiceList.h"
#include "store/testing/TestDatabase.h"
#include "testsupport/ScriptedMessageBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace RegisterTest {

// The real register window on a fresh database, loaded and shown offscreen, with scripted boxes.
class RegisterFixture {
public:
    explicit RegisterFixture(int applicants = 25);
    virtual ~RegisterFixture();

    // Builds and loads the window (tests may change the database or the hooks first).
    void load();

    QLineEdit *text(const char *name) const;
    Shared::ChoiceList *list(const char *name) const;
    QPushButton *button(const char *name) const;
    QScrollBar *hBase() const;
    QTableView *grid() const;
    QString counter() const;
    // The four text fields, in the order family, name, otch, score.
    QStringList fields() const;
    // The value of a column of the applicant with key kodId, read afresh from the store.
    Store::Value stored(int kodId, const std::string &column) const;
    int storedCount() const;
    // The register's own specialty list (of the faculty it shows).
    const App::LookupList &specialties() const
    {
        return window->form().entries(Register::RegisterForm::Choice::Specialty);
    }

    TestSupport::TestDatabase db;
    App::ProgramState state;
    TestSupport::ScriptedMessageBox box;
    Register::ChildWindows children;
    int programEnds = 0;
    std::unique_ptr<Register::MainWindow> window;
};

struct RegisterTestBase : ::testing::Test, RegisterFixture {
    RegisterTestBase() = default;
    explicit RegisterTestBase(int applicants) : RegisterFixture(applicants) {}
};

} // namespace RegisterTest
