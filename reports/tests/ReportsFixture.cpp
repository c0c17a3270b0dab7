/*
 * Gives the report tests an open test database, applicants to fill it with, and independent ways
 * to check results. A test adds rows, runs a report over the same connection, and compares the
 * outcome with a number computed by SQL or with a CSV file read back by Python.
 */
#include "ReportsFixture.h"

#include "store/Recordset.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>

namespace ReportsTest {

ReportsFixture::ReportsFixture(int applicants) : db(applicants)
{
    db.open(state.cnBase);
    // The program folder is the database's own folder, so documents saved by a test land there.
    state.programFolder = QString::fromStdString(TestSupport::utf8(db.folder()));
}

void ReportsFixture::add(const Applicant &a)
{
    // A code not given is stored as Null, not 0.
    const auto code = [](const std::optional<int> &c) { return c ? Store::Value(*c) : Store::Value(); };
    // The values follow the column list, not Applicant's field order: the score comes last. kod_id
    // is left to the database.
    state.cnBase.execute(
        "INSERT INTO abitur (kod_fac, kod_spec, family, name, otch, kod_otdel, kod_form, kod_oplat, kod_idp, kol_bal)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {code(a.fac), code(a.spec), a.family.toStdString(), a.name.toStdString(), a.otch.toStdString(), code(a.otdel),
         code(a.form), code(a.oplat), code(a.idp), a.bal});
}

std::optional<long long> ReportsFixture::scalar(const std::string &sql) const
{
    Store::Recordset rs;
    rs.open(sql, state.cnBase, Store::Option::OpenStatic, Store::Option::LockReadOnly, Store::Option::CmdText);
    // Reads the first row, so the query must return one, as an aggregate without grouping does.
    const Store::Value v = rs.field(0);
    if (v.isNull())
        return std::nullopt;
    return v.toInt64();
}

QList<QStringList> readCsvWithPython(const QString &path)
{
    QProcess python;
    // newline='' leaves line breaks inside quoted fields to the csv module.
    python.start(QStringLiteral(REPORTS_TEST_PYTHON),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv, json, sys\n"
                                 "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
                                 "    rows = list(csv.reader(f, delimiter=';'))\n"
                                 "sys.stdout.buffer.write(json.dumps(rows).encode('utf-8'))\n"),
                  path});
    // A failed run marks the test as failed, and the caller goes on with an empty list.
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        ADD_FAILURE() << "python could not read " << path.toStdString() << ": "
                      << python.readAllStandardError().toStdString();
        return {};
    }
    QList<QStringList> rows;
    for (const QJsonValue &row : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
        QStringList fields;
        for (const QJsonValue &field : row.toArray())
            fields << field.toString();
        rows << fields;
    }
    return rows;
}

} // namespace ReportsTest
