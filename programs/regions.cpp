// The regions and districts editor: starts like the register program (same folder, database,
// account and error reporter) and shows frmObl in place of the register window.
#include "app/MessageBox.h"
#include "app/ProgramState.h"
#include "programs/Program.h"
#include "reference/RegionsWindow.h"

int main(int argc, char **argv)
{
    Programs::Program program(
        QStringLiteral("kerlan-regions"),
        {QStringLiteral("Справочник областей и районов программы приёмной комиссии."),
         QStringLiteral("The regions and districts reference editor of the admissions committee program.")},
        argc, argv);
    if (const auto stop = program.stop())
        return *stop;
    Reference::RegionsWindow window(program.state().cnBase, program.box());
    return program.run(window);
}
