#pragma once

#include "app/ProgramState.h"
#include "store/testing/TestDatabase.h"
#include "testsupport/ScriptedMessageBox.h"
#include "word/tests/TestSupport.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

namespace ReportsTest {

using WordTest::RecordingViewer;

struct Applicant {
    QString family;
    QString name = QStringLiteral("Имя");
    QString otch = QStringLiteral("Отчество");
    int bal = 100;
    std::optional<int> fac = 1, spec = 11, otdel = 1, form = 1, oplat = 1, idp = 1;
};

// A program folder over the reference set of the test database with `applicants` generated
// applicants, the connection open.
struct ReportsFixture {
    explicit ReportsFixture(int applicants = 0);

    void add(const Applicant &a);
    // One integer the database computes itself (a count, a sum, an extreme); nullopt for Null.
    std::optional<long long> scalar(const std::string &sql) const;

    TestSupport::TestDatabase db;
    App::ProgramState state;
    TestSupport::ScriptedMessageBox box;
    RecordingViewer viewer;
};

using WordTest::Para;
using WordTest::readParagraphs;

// A CSV file as Python's csv module reads it (UTF-8 with its byte order mark, ";" separated).
QList<QStringList> readCsvWithPython(const QString &path);

} // namespace ReportsTest
