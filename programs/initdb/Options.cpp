/*
 * Builds the parser of the tool's command line: the options, the folder argument and their help in
 * Russian and English. Nothing here ties options together or checks their values. main parses the
 * arguments with the returned object, dispatch picks a command by asking which options are set,
 * and the chosen command reads the values. An option registered with a third pair of words takes a
 * value; one without it is a plain switch. The callers look options up by the same strings, so a
 * name changed here must change there too.
 */
#include "Commands.h"

namespace Tools {

// main calls this before it constructs QCoreApplication, so nothing in here may depend on the
// application object. The caller owns the result and keeps it for the whole run, because a
// UsageError raised by a command is reported through the same object's fail.
std::unique_ptr<App::CommandLine> commandLine()
{
    std::unique_ptr<App::CommandLine> made(new App::CommandLine(
        QStringLiteral("kerlan-initdb"),
        {QStringLiteral("Создаёт в папке программы ПАПКА базу data/pk_base.mdb и файл рабочей группы system.mdw с "
                        "одной учётной записью; пароль читается со стандартного ввода (на терминале — без "
                        "отображения). Существующие файлы не перезаписываются."),
         QStringLiteral("Creates, in the program folder FOLDER, the database data/pk_base.mdb and the workgroup file "
                        "system.mdw with one account; the password is read from standard input (not echoed on a "
                        "terminal). Existing files are never overwritten.")},
        {QStringLiteral("ПАПКА"), QStringLiteral("FOLDER")}));
    App::CommandLine &line = *made;
    // The range in the help is text only: demoApplicants enforces it, and the two must agree.
    // Being set matters as well as the number: fromCommand refuses the option, and with it
    // dispatch does not take --save-settings for a request to store an account only.
    line.addOption({QStringLiteral("applicants")},
                   {QStringLiteral("добавить N созданных демонстрационных абитуриентов (0–32767)"),
                    QStringLiteral("add N generated demo applicants (0-32767)")},
                   {QStringLiteral("N"), QStringLiteral("N")});
    // demoApplicants accepts 0 to 4294967295, what a std::uint32_t holds, and uses 0 when the
    // option is missing.
    line.addOption({QStringLiteral("seed")},
                   {QStringLiteral("начальное число генератора демонстрационных данных"),
                    QStringLiteral("seed of the demo data generator")},
                   {QStringLiteral("S"), QStringLiteral("S")});
    // The default Admin holds for commands that go through userOption. Setting up a register on a
    // server goes through desksLogin, which has no default and refuses a missing name.
    line.addOption({QStringLiteral("user")},
                   {QStringLiteral("имя учётной записи (по умолчанию Admin)"),
                    QStringLiteral("name of the account (default Admin)")},
                   {QStringLiteral("ИМЯ"), QStringLiteral("NAME")});
    line.addOption({QStringLiteral("import")},
                   {QStringLiteral("заполнить реестр из прежнего реестра комиссии в файле Jet (Access) вместо "
                                   "демонстрационных данных; старый файл только читается"),
                    QStringLiteral("fill the register from the committee's earlier Jet (Access) register instead of "
                                   "demo data; the old file is only read")},
                   {QStringLiteral("СТАРЫЙ.mdb"), QStringLiteral("OLD.mdb")});
    // Jet 3 keeps text in a code page, while Jet 4 keeps it as Unicode, hence the limit to Jet 3
    // files.
    line.addOption({QStringLiteral("code-page")},
                   {QStringLiteral("кодовая страница текстов файла Jet 3 (по умолчанию 1251)"),
                    QStringLiteral("code page of a Jet 3 file's texts (default 1251)")},
                   {QStringLiteral("N"), QStringLiteral("N")});
    line.addOption({QStringLiteral("dry-run")},
                   {QStringLiteral("с --import: прочитать и проверить всё, показать отчёт и ничего не записывать"),
                    QStringLiteral("with --import: read and check everything, print the report, write nothing")});
    // What this switch does depends on the folder: with one folder that already has both its
    // database and its workgroup file, and without --applicants, dispatch runs
    // saveSettingsCommand; otherwise, when no other command is named, makeCommand gets it.
    line.addOption({QStringLiteral("save-settings")},
                   {QStringLiteral("записать учётную запись в настройки этой установки"),
                    QStringLiteral("store the account in this installation's settings")});
    // A switch although its help names a folder and a destination: both come as positional
    // arguments, and the destination may be left out.
    line.addOption({QStringLiteral("backup")},
                   {QStringLiteral("ПАПКА [КУДА]: записать страховую копию реестра (по умолчанию в ПАПКА/backup), "
                                   "в том числе пока программа работает"),
                    QStringLiteral("FOLDER [DEST]: write a safety copy of the register (into FOLDER/backup unless "
                                   "given), also while the program runs")});
    line.addOption({QStringLiteral("restore")},
                   {QStringLiteral("ПАПКА КОПИЯ: проверить копию и поставить её на место реестра (программа должна "
                                   "быть закрыта; прежний файл сохраняется рядом)"),
                    QStringLiteral("FOLDER COPY: check the copy and put it in the register's place (the program must "
                                   "be closed; the replaced file is kept beside it)")});
    // The value stands in for the program folder: serverOption refuses a folder beside it.
    // serverAccountCommand is different, taking a folder and reading --server as the server to
    // remember for it.
    line.addOption({QStringLiteral("server")},
                   {QStringLiteral("создать реестр в пустой базе сервера PostgreSQL по строке подключения libpq (без "
                                   "пароля: он берётся из ~/.pgpass); с --log — показать историю этого реестра"),
                    QStringLiteral("set up the register in an empty database of a PostgreSQL server named by a libpq "
                                   "connection string (no password: it comes from ~/.pgpass); with --log, show that "
                                   "register's history")},
                   {QStringLiteral("СТРОКА"), QStringLiteral("CONNSTRING")});
    // The folder is this option's value and not a positional argument, because fromCommand calls
    // serverOption, which accepts no positional ones. dispatch looks at it only inside the
    // --server branch.
    line.addOption(
        {QStringLiteral("from")},
        {QStringLiteral("с --server: перенести на сервер реестр папки программы ПАПКА (все таблицы и ключи)"),
         QStringLiteral("with --server: move the register of the program folder FOLDER to the server (every "
                        "table and key)")},
        {QStringLiteral("ПАПКА"), QStringLiteral("FOLDER")});
    // dispatch tests --log first, so it wins over whatever other command is named beside it.
    line.addOption({QStringLiteral("log")},
                   {QStringLiteral("показать, кто и что менял в реестре (сначала новые записи)"),
                    QStringLiteral("show who changed what in the register (newest first)")});
    // The value is where the pages go; the register comes from the positional folder or from
    // --server. dispatch tests this ahead of the --server branches, so --server with --publish
    // does not set up a register.
    line.addOption({QStringLiteral("publish")},
                   {QStringLiteral("опубликовать рейтинговые списки реестра (папки программы или --server) как "
                                   "страницы для сайта: новая папка с датой и временем в имени внутри ПАПКИ"),
                    QStringLiteral("publish the register's ranked lists (of the program folder or --server) as pages "
                                   "for the website: a new folder named by the date and time inside DEST")},
                   {QStringLiteral("ПАПКА"), QStringLiteral("DEST")});
    // publishCommand compares the value with these three words exactly, capitals included, so Full
    // is refused.
    line.addOption({QStringLiteral("names")},
                   {QStringLiteral("с --publish: как показать абитуриента — initials (фамилия и инициалы), full "
                                   "(полностью) или number (регистрационный номер)"),
                    QStringLiteral("with --publish: how an applicant is shown — initials (surname and initials), full "
                                   "(the whole name) or number (the register number)")},
                   {QStringLiteral("ВИД"), QStringLiteral("STYLE")});
    line.addOption({QStringLiteral("applicant")},
                   {QStringLiteral("с --log: только изменения абитуриента с этим ключом"),
                    QStringLiteral("with --log: only the changes of the applicant with this key")},
                   {QStringLiteral("КЛЮЧ"), QStringLiteral("KEY")});
    // dispatch honours this and the other desk options only beside --server, and takes the first
    // it finds in the order add, remove, password, upgrade, check.
    line.addOption(
        {QStringLiteral("add-desk")},
        {QStringLiteral("с --server: создать учётную роль рабочего места (одну на каждого сотрудника) в "
                        "группе рабочих мест реестра; пароль — со стандартного ввода"),
         QStringLiteral("with --server: make a desk's login role (one for each clerk) in the register's desk "
                        "group; the password from standard input")},
        {QStringLiteral("ИМЯ"), QStringLiteral("NAME")});
    line.addOption({QStringLiteral("remove-desk")},
                   {QStringLiteral("с --server: убрать учётную роль из группы рабочих мест реестра (и удалить её, "
                                   "если она больше нигде не нужна)"),
                    QStringLiteral("with --server: take a login role out of the register's desk group (and drop it "
                                   "when nothing else needs it)")},
                   {QStringLiteral("ИМЯ"), QStringLiteral("NAME")});
    // setUpOnServer names this option in its message about a login that existed before, so a new
    // name is needed in both places.
    line.addOption({QStringLiteral("desk-password")},
                   {QStringLiteral("с --server: сменить пароль учётной роли рабочего места; новый пароль — со "
                                   "стандартного ввода"),
                    QStringLiteral("with --server: change a desk login's password; the new one from standard input")},
                   {QStringLiteral("ИМЯ"), QStringLiteral("NAME")});
    line.addOption({QStringLiteral("add-user")},
                   {QStringLiteral("с ПАПКОЙ: добавить учётную запись в файл рабочей группы (по одной на сотрудника); "
                                   "пароль — со стандартного ввода"),
                    QStringLiteral("with FOLDER: add an account to the workgroup file (one for each clerk); the "
                                   "password from standard input")},
                   {QStringLiteral("ИМЯ"), QStringLiteral("NAME")});
    // dispatch has to test this before --server: here --server only says which server to store,
    // and the --server branch would otherwise start setting up a register.
    line.addOption({QStringLiteral("server-account")},
                   {QStringLiteral("с ПАПКОЙ и --save-settings: записать в настройки установки учётную роль сервера "
                                   "этого рабочего места (отдельно от учётной записи рабочей группы), проверив её на "
                                   "сервере; пароль — со стандартного ввода; с --server — и сам сервер"),
                    QStringLiteral("with FOLDER and --save-settings: store this desk's server login in the "
                                   "installation's settings (apart from the workgroup account) after the server "
                                   "accepts it; the password from standard input; with --server, the server too")},
                   {QStringLiteral("ИМЯ"), QStringLiteral("NAME")});
    line.addOption({QStringLiteral("upgrade")},
                   {QStringLiteral("с --server: перевести реестр, созданный прежним выпуском, на журнал изменений, "
                                   "который пишет сам сервер"),
                    QStringLiteral("with --server: move a register made by an earlier release to the log the server "
                                   "writes itself")});
    line.addOption({QStringLiteral("check")},
                   {QStringLiteral("с --server: показать, что группа рабочих мест может делать сверх работы с "
                                   "реестром"),
                    QStringLiteral("with --server: show what the desk group may do beyond working with the register")});
    // These bounds cover the commands together: no argument with --server, two for --restore or
    // for --backup with a destination. The exact count is left to the commands: --publish DEST A B
    // passes here, then expectArguments finds 2 where it wants 1 and raises UsageError.
    line.setPositional(0, 2);
    return made;
}

} // namespace Tools
