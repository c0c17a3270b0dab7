#include "app/ProgramState.h"
#include "app/Splash.h"
#include "app/StartUp.h"
#include "testsupport/ScriptedMessageBox.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/Windows.h"

#include <QApplication>
#include <QLabel>
#include <QShowEvent>
#include <QWidget>

#include <gtest/gtest.h>

using namespace App;
using TestSupport::ScriptedMessageBox;
using TestSupport::TestDatabase;

namespace {

// Stands in for the register window: records what its load saw.
class FakeMainWindow : public QWidget, public MainWindowInterface {
public:
    explicit FakeMainWindow(ProgramState &state) : m_state(state) { setObjectName("frmKerlan"); }
    void loadWindow() override
    {
        hide();
        loads++;
        sqlAtLoad = m_state.session.sqlAbitur;
        viborAtLoad = m_state.session.viborFlag;
        connectionOpenAtLoad = m_state.cnBase.state() == Store::Option::StateOpen;
    }
    QWidget *widget() override { return this; }

    int loads = 0;
    QString sqlAtLoad;
    bool viborAtLoad = true, connectionOpenAtLoad = false;
    bool shownWithSplash = false;

protected:
    void showEvent(QShowEvent *e) override
    {
        shownWithSplash = shownWithSplash || TestSupport::topLevelVisible("frmSplash");
        QWidget::showEvent(e);
    }

private:
    ProgramState &m_state;
};

struct StartUpTest : ::testing::Test {
    TestDatabase db{3};
    ProgramState state;
    ScriptedMessageBox box;
    FakeMainWindow window{state};
    QStringList splashTexts;
    Splash *splash = nullptr;
    std::string password = TestDatabase::password();

    void run()
    {
        state.session.sqlAbitur = "select nothing";
        state.session.viborFlag = true;
        box.onShow = [this](const ScriptedMessageBox::Shown &) { EXPECT_FALSE(window.isVisible()); };
        StartUpContext ctx{
            state,
            box,
            [this] { return Account{TestDatabase::user(), password}; },
            QString::fromStdString(TestSupport::utf8(db.folder())),
            window,
            [this] { splashTexts << (splash ? splash->info() : QString("<none>")); },
            [this](Splash &s) {
                splash = &s;
                EXPECT_TRUE(s.isVisible());
                EXPECT_EQ(s.findChild<QLabel *>("lblInfo")->text(), "Инициализация....");
            },
        };
        startUp(ctx);
    }
};

TEST_F(StartUpTest, opensTheConnectionAndShowsTheMainWindowAfterTheSplash)
{
    run();
    EXPECT_TRUE(box.shown().empty()) << box.texts().join("\n").toStdString();
    EXPECT_EQ(splashTexts, (QStringList{"Инициализация....", "Подключение к базе данных", "Загрузка модуля программы"}));
    EXPECT_EQ(window.loads, 1);
    EXPECT_EQ(window.sqlAtLoad, "select * from abitur order by abitur.kod_id;");
    EXPECT_FALSE(window.viborAtLoad);
    EXPECT_TRUE(window.connectionOpenAtLoad);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.shownWithSplash);
    EXPECT_FALSE(TestSupport::topLevelVisible("frmSplash"));
    EXPECT_EQ(state.cnBase.mode(), 3);
    EXPECT_EQ(state.cnBase.cursorLocation(), 3);
}

TEST_F(StartUpTest, missingDatabaseIsReportedAndTheMainWindowStillComesUp)
{
    std::filesystem::remove(db.databasePath());
    run();
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_TRUE(box.shown()[0].text.startsWith("Неопознаная ошибка\r\n-2147467259 Не найден файл базы данных"))
        << box.shown()[0].text.toStdString();
    EXPECT_EQ(box.shown()[0].icon, MsgIcon::Critical);
    EXPECT_EQ(splashTexts.last(), "Загрузка модуля программы");
    EXPECT_EQ(window.loads, 1);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.shownWithSplash);
}

TEST_F(StartUpTest, refusedAccountGivesTheLoginMessage)
{
    password = "wrong";
    run();
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_TRUE(box.shown()[0].text.startsWith("Невозможно загрузить базу.\r\n"));
    EXPECT_TRUE(box.shown()[0].text.contains("Код ошибки -2147217843\r\n"));
    EXPECT_EQ(state.errNum, -2147217843);
    EXPECT_TRUE(window.isVisible());
}

TEST_F(StartUpTest, reopensAConnectionThatIsAlreadyOpen)
{
    db.open(state.cnBase);
    run();
    EXPECT_TRUE(box.shown().empty());
    EXPECT_EQ(state.cnBase.state(), Store::Option::StateOpen);
}

} // namespace
