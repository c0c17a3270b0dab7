// The regions and districts editor: starts like the register program (same folder, database,
// account and error reporter) and shows frmObl in place of the register window.
#include "app/MessageBox.h"
#include "app/ProgramState.h"
#include "programs/Program.h"
#include "reference/RegionsWindow.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QString folder;
    if (const auto stop = Programs::readCommandLine(QStringLiteral("kerlan-regions"),
                                                    {QStringLiteral("Справочник областей и районов программы приёмной комиссии."),
                                                     QStringLiteral("The regions and districts reference editor of the admissions committee program.")},
                                                    argc, argv, folder))
        return *stop;
    QApplication app(argc, argv);
    Programs::prepareApplication(app);

    App::ProgramState state;
    App::QtMessageBox box;
    Reference::RegionsWindow window(state.cnBase, box);
    if (!Programs::startProgram(state, box, window, folder))
        return 1;
    return app.exec();
}
