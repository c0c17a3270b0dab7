// Texts cut by their fixed-size controls: the tool tip shows them whole.
#include "RegisterFixture.h"
#include "shared/TextTips.h"

#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <QtTest/QTest>

using namespace RegisterTest;

namespace {

// These texts are written to the database and also serve as the expected tips, so both sides stay
// equal when one is edited.
const QString kLongFaculty = "Филологический факультет русского языка и литературы";
const QString kLongSpec = "Бухгалтерский учёт, анализ и аудит в отраслях народного хозяйства";
const QString kLongSurname = "Абдылдабекова-Жээнбекова-Мамытбекова";

struct TextTipsTest : RegisterTestBase {
    void SetUp() override
    {
        // The texts are joined straight into the SQL, which works while they hold no apostrophe.
        // The updates come before load(), so the lists and the grid are filled with the long
        // names.
        db.exec("UPDATE facultet SET facultet = '" + kLongFaculty.toStdString() + "' WHERE kod_fac = 1");
        db.exec("UPDATE spec SET name_spec = '" + kLongSpec.toStdString() + "' WHERE kod_spec = 22");
        // Only applicant 2 gets the long surname; applicant 1 keeps a short one for comparison in
        // the same column.
        db.exec("UPDATE abitur SET family = '" + kLongSurname.toStdString() + "' WHERE kod_id = 2");
        load();
    }
    // Rows count from 0, so row 1 is applicant 2. The point is in the viewport's coordinates, not
    // the grid's.
    QPoint cellCentre(int row, int column) const
    {
        return grid()->visualRect(grid()->model()->index(row, column)).center();
    }
};

TEST_F(TextTipsTest, namesTheWholeTextOnlyWhereTheControlCutsIt)
{
    hBase()->setValue(2); // the long surname; faculty 1
    // Leaves the specialty list with nothing chosen, for the case that expects no tip.
    list("cboSpec")->setListIndex(-1);
    struct Case {
        const char *name;
        QWidget *control;
        // Matters for the grid, where the point picks the cell; the other controls pass an empty
        // point.
        QPoint at;
        QString expected;
    } cases[] = {
        {"longSurnameField", text("txtFamily"), {}, kLongSurname},
        {"shortNameField", text("txtName"), {}, QString()},
        {"longFacultyList", list("cboFacultet"), {}, kLongFaculty},
        {"shortDepartmentList", list("cboLang"), {}, QString()},
        {"longSurnameCell", grid(), cellCentre(1, 0), kLongSurname},
        {"shortSurnameCell", grid(), cellCentre(0, 0), QString()},
        {"belowTheLastRow", grid(), {5, grid()->viewport()->height() - 2}, QString()},
        {"emptyList", list("cboSpec"), {}, QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Shared::truncatedText(c.control, c.at), c.expected) << c.name;

    // A specialty shown as cipher and name in the list.
    list("cboFacultet")->setListIndex(1);
    // The second specialty of faculty 2 is number 22, the one renamed in SetUp. The list puts its
    // cipher first, so only the end of the text is compared.
    list("cboSpec")->setListIndex(1);
    EXPECT_TRUE(Shared::truncatedText(list("cboSpec"), {}).endsWith(kLongSpec))
        << list("cboSpec")->currentText().toStdString();
}

TEST_F(TextTipsTest, hoveringShowsTheWholeTextAndAFittingControlKeepsItsOwnTip)
{
    hBase()->setValue(2);
    QWidget *field = text("txtFamily");
    // Sending the help event directly stands in for a resting mouse, so the test needs neither a
    // pointer nor the tip's delay.
    QHelpEvent overField(QEvent::ToolTip, field->rect().center(), field->mapToGlobal(field->rect().center()));
    QApplication::sendEvent(field, &overField);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), kLongSurname);
    QToolTip::hideText();

    QWidget *viewport = grid()->viewport();
    // A scroll area gets its mouse and help events through the viewport, so the event goes there
    // and not to the grid.
    QHelpEvent overCell(QEvent::ToolTip, cellCentre(1, 0), viewport->mapToGlobal(cellCentre(1, 0)));
    QApplication::sendEvent(viewport, &overCell);
    EXPECT_EQ(QToolTip::text(), kLongSurname);
    QToolTip::hideText();

    QWidget *name = text("txtName");
    // The short name fits its field, so the event must be left to Qt, which shows the widget's own
    // tip.
    name->setToolTip("Имя абитуриента");
    QHelpEvent overName(QEvent::ToolTip, name->rect().center(), name->mapToGlobal(name->rect().center()));
    QApplication::sendEvent(name, &overName);
    EXPECT_EQ(QToolTip::text(), "Имя абитуриента");
    QToolTip::hideText();
}

} // namespace
