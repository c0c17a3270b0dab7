// The ranked list: its order (ties, letter case, ё/е), its filters, and its document read back
// paragraph by paragraph.

#include "ReportsFixture.h"
#include "reports/RankedListModel.h"
#include "reports/ReportDocuments.h"
#include "reports/StatisticsForm.h"
#include "store/Error.h"
#include "word/Errors.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace ReportsTest;
using Reports::RankedChoice;
using Reports::Scope;

namespace {

// The first seven applicants share specialty 11, form 1 and payment 1. Each of the last three
// differs from them in a single code (specialty, form or payment), so a filter that is ignored
// shows up as an extra name. The base classes are constructed first, so the connection is open
// when add() runs.
struct RankedListTest : ::testing::Test, ReportsFixture {
    RankedListTest()
    {
        // Inserted in an order that neither the key nor the bytes of the names would sort right.
        add({"Жукова", "Анна", "Ивановна", 150});
        add({"Ёлкина", "Белла", "Петровна", 150});
        add({"елисеева", "Анна", "Ивановна", 150});
        add({"Елкина", "Анна", "Петровна", 150});
        add({"Яковлев", "Юрий", "Олегович", 190});
        add({"Абрамов", "Андрей", "Ильич", 90});
        add({"Ёлкина", "Анна", "Петровна", 150}); // a namesake of the fourth: kept apart by key
        add({"Другая", "Имя", "Отчество", 200, 1, 12});
        add({"Заочница", "Имя", "Отчество", 195, 1, 11, 1, 2});
        add({"Контрактница", "Имя", "Отчество", 180, 1, 11, 1, 1, 2});
    }
    // Makes the list with a new model and flattens each entry to "place family name score", so a
    // whole ranking can be compared at once.
    QStringList order(const RankedChoice &choice, Scope scope = Scope::Register)
    {
        Reports::RankedListModel model;
        model.refresh(state.cnBase, Reports::scopeSource(scope, state.session.sqlAbitur), choice);
        QStringList out;
        for (const auto &e : model.entries())
            out << QStringLiteral("%1 %2 %3 %4").arg(e.place).arg(e.family, e.name).arg(e.score);
        return out;
    }
};

// Score decides first, so 190 leads and 90 closes the list. Among the five with 150, "елисеева"
// precedes "Елкина" despite its small letter, and Белла follows both women named Анна because ё
// counts as е. The two Анна Петровна are then equal in every name, and the lower key, 4 against 7,
// goes first.
TEST_F(RankedListTest, shouldOrderByScoreThenByNamesIgnoringCaseAndYo)
{
    EXPECT_EQ(order({11, 1, 1}),
              (QStringList{"1 Яковлев Юрий 190", "2 елисеева Анна 150", "3 Елкина Анна 150", "4 Ёлкина Анна 150",
                           "5 Ёлкина Белла 150", "6 Жукова Анна 150", "7 Абрамов Андрей 90"}));
}

TEST_F(RankedListTest, shouldTakeOnlyTheChosenFormsAndTheCurrentSelection)
{
    EXPECT_EQ(order({11, 2, std::nullopt}), QStringList{"1 Заочница Имя 195"});
    EXPECT_EQ(order({11, std::nullopt, 2}), QStringList{"1 Контрактница Имя 180"});
    // With neither form nor payment given, specialty 11 holds the seven applicants of the common
    // group plus "Заочница" and "Контрактница", nine in all.
    EXPECT_EQ(order({11}).size(), 9);
    EXPECT_EQ(order({12}), QStringList{"1 Другая Имя 200"});
    EXPECT_TRUE(order({22}).isEmpty());

    // The pattern 'ё%' must also find names written with е, in either case. The query itself
    // orders by key, which would put "Ёлкина Белла" (key 2) first; the list ranks the selection
    // anew.
    state.session.sqlAbitur = "select * from abitur where abitur.family like 'ё%' order by abitur.kod_id;";
    EXPECT_EQ(order({11}, Scope::Selection),
              (QStringList{"1 елисеева Анна 150", "2 Елкина Анна 150", "3 Ёлкина Анна 150", "4 Ёлкина Белла 150"}));
}

// The choices offer what the statistics show: each specialty once, and past "все" only the forms
// that have a code, so no entry picks the applicants whose form is not given. Picking the choice
// already made does not make the list again.
TEST_F(RankedListTest, shouldOfferTheShownSpecialtiesAndTheCodedForms)
{
    // Has a score and a specialty but neither form nor payment, so an entry without a code would
    // appear in the choices below if such applicants were offered.
    add({"Безформы", "Имя", "Отчество", 170, 1, 12, 1, std::nullopt, std::nullopt});
    Reports::StatisticsForm form(state, box, viewer, [] { return 1u; }, {});
    form.refresh();
    using Entry = Reports::StatisticsForm::ChoiceEntry;
    const auto choices = form.rankedChoices();
    std::vector<std::optional<int>> specialties;
    for (const Entry &e : choices.specialties)
        specialties.push_back(e.kod);
    EXPECT_EQ(specialties, (std::vector<std::optional<int>>{11, 12}));
    EXPECT_EQ(choices.forms, (std::vector<Entry>{{"все", std::nullopt}, {"дневная", 1}, {"заочная", 2}}));
    EXPECT_EQ(choices.payments, (std::vector<Entry>{{"все", std::nullopt}, {"бюджет", 1}, {"контракт", 2}}));

    int made = 0;
    // Connected after the first refresh, so that one is not counted.
    QObject::connect(&form, &Reports::StatisticsForm::rankedChanged, [&] { ++made; });
    form.chooseRanked(RankedChoice{11, 2});
    form.chooseRanked(RankedChoice{11, 2});
    EXPECT_EQ(made, 1);
    // A refresh makes the list again even though the choice is unchanged, because the applicants
    // behind it may have changed.
    form.refresh();
    EXPECT_EQ(made, 2);
    EXPECT_TRUE(box.shown().empty());
}

TEST_F(RankedListTest, shouldWriteTheListAsADocumentOfTheCommitteesLayoutUnderANewName)
{
    Reports::RankedListModel model;
    model.refresh(state.cnBase, Reports::scopeSource(Scope::Register, state.session.sqlAbitur), {12});
    // The last argument, 7, is the moment the file name is made from, in milliseconds since the
    // epoch. Fixing it lets the expected name be computed below and makes the second save meet the
    // same name.
    const QString first = Reports::saveRankedDocument(model, "форма обучения: все", state.programFolder,
                                                      Export::NameStyle::ByContents, viewer, 7)
                              .path;
    ASSERT_FALSE(first.isEmpty());
    const std::vector<Para> expected{
        {"Рейтинговый список", 14, false, 1},
        {"форма обучения: все", 14, false, 1},
        {"", 14, true, 1},
        {"Филологический", 14, true, 1},
        {"", 12},
        {"Специальность: 030601    Журналистика", 12},
        {"", 12},
        {"1. Другая Имя Отчество          200", 12}, // the last line ends the document
    };
    EXPECT_EQ(readParagraphs(first), expected);
    EXPECT_EQ(viewer.opened, QStringList{first});
    EXPECT_EQ(QFileInfo(first).absolutePath(), QFileInfo(state.programFolder).absoluteFilePath());

    // Named by what it holds; the same moment again gives a copy's name, the earlier document
    // staying as it was.
    EXPECT_EQ(QFileInfo(first).fileName(),
              Export::contentsFileName({"Рейтинговый список", {"Журналистика", "Филологический"}},
                                       QDateTime::fromMSecsSinceEpoch(7), 1, ".doc"));
    const auto before = QFileInfo(first).size();
    // The scope text differs from the first save, so if this call overwrote the first document,
    // its paragraphs would no longer match.
    const QString second =
        Reports::saveRankedDocument(model, "иначе", state.programFolder, Export::NameStyle::ByContents, viewer, 7).path;
    EXPECT_TRUE(second.endsWith(" (2).doc")) << second.toStdString();
    ASSERT_FALSE(second.isEmpty());
    EXPECT_NE(second, first);
    EXPECT_EQ(QFileInfo(first).size(), before);
    EXPECT_EQ(readParagraphs(first), expected);
}

TEST_F(RankedListTest, shouldSayWhereTheDocumentIsWhenItCannotBeShown)
{
    struct RefusingViewer : Word::DocumentViewer {
        // The error comes only when the document is to be shown, after it has been written; the
        // form must tell this from a failed save.
        void open(const QString &) override
        {
            throw Store::Error(static_cast<std::int32_t>(Word::ErrorKind::CannotShowDocument), "no viewer", "test");
        }
    } refusing;
    Reports::StatisticsForm form(state, box, refusing, [] { return 1u; }, {});
    form.refresh();
    form.chooseRanked(RankedChoice{12});
    form.saveRankedDocument();
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_TRUE(box.shown()[0].text.startsWith("Документ сохранён, но открыть его не удалось"))
        << box.shown()[0].text.toStdString();
    // Exactly one document is in the program folder, so the message told the truth about the
    // saving.
    EXPECT_EQ(QDir(state.programFolder).entryList({"Рейтинговый список*.doc"}).size(), 1);
}

TEST_F(RankedListTest, shouldRefuseToWriteAnEmptyList)
{
    Reports::StatisticsForm form(state, box, viewer, [] { return 1u; }, {});
    form.refresh();
    // Nobody in the fixture has specialty 22, so the ranked list is empty and the form has to
    // answer with a message in place of a document.
    form.chooseRanked(RankedChoice{22});
    form.saveRankedDocument();
    EXPECT_EQ(box.texts(), QStringList{"Нет записей."});
    EXPECT_TRUE(viewer.opened.isEmpty());
    EXPECT_TRUE(QDir(state.programFolder).entryList({"Result*.doc"}).isEmpty());
}

} // namespace
