#pragma once

// The commands of kerlan-initdb, one function each. Each reads what it needs from the parsed
// command line, raises UsageError (Shared.h) for arguments that do not fit it, and returns the
// program's exit status: 0 done, 1 failed (what it names was left as it was), 3 an import done
// with rows refused.

#include "app/CommandLine.h"

#include <memory>

namespace Tools {

// The options every command of the tool is read with.
std::unique_ptr<App::CommandLine> commandLine();

// FOLDER [--applicants N] [--seed S] [--user NAME] [--save-settings]: a new installation with
// demo data (see NewInstallation.h).
int makeCommand(const App::CommandLine &line);
// FOLDER --import OLD.mdb [--code-page N] [--dry-run] [--user NAME] [--save-settings]: a new
// installation filled from a committee's earlier Jet register; the old file is only read.
int importCommand(const App::CommandLine &line);
// FOLDER --save-settings [--user NAME] on a folder that has its database and workgroup file: the
// account is checked against the workgroup file, then stored in the installation's settings.
int saveSettingsCommand(const App::CommandLine &line);

// FOLDER --add-user NAME: a further account in the installation's workgroup file (one for each
// clerk, so that the file's log names each), its password from standard input.
int addUserCommand(const App::CommandLine &line);

// FOLDER --server-account NAME --save-settings [--server CONNSTRING]: the desk's own server login
// (password from standard input), checked against the server and stored apart from the workgroup
// account; with --server the installation's Database/Server is set too.
int serverAccountCommand(const App::CommandLine &line);

// --server CONNSTRING --user NAME [--applicants N] [--seed S]: the register in an empty database
// of a PostgreSQL server (the administrator's password from ~/.pgpass), the desks' group role and
// the login role NAME in it (its password from standard input). One transaction.
int serverCommand(const App::CommandLine &line);
// --server CONNSTRING --user NAME --from FOLDER: the same, filled with FOLDER's register.
int fromCommand(const App::CommandLine &line);

// --server CONNSTRING --add-desk NAME | --remove-desk NAME | --desk-password NAME | --check: the
// register's desks, one login role a clerk (see store/ServerDesks.h); passwords from standard
// input. --check exits with 3 when the desk group may do more than work with the register.
int addDeskCommand(const App::CommandLine &line);
int removeDeskCommand(const App::CommandLine &line);
int deskPasswordCommand(const App::CommandLine &line);
int checkCommand(const App::CommandLine &line);
// --server CONNSTRING --upgrade: a register made by an earlier release gets the server's own log.
int upgradeCommand(const App::CommandLine &line);

// --log FOLDER | --log --server CONNSTRING [--applicant KEY]: who changed what, newest first.
int logCommand(const App::CommandLine &line);

// FOLDER --publish DEST | --server CONNSTRING --publish DEST [--names initials|full|number]: the
// register's ranked lists as pages for the committee's website, in a new folder under DEST named
// by the time (see publish/Publication.h); the names as the installation's setting
// "Publication/Names" says (surname and initials without one), unless --names says otherwise.
int publishCommand(const App::CommandLine &line);

// --backup FOLDER [DEST]: a consistent safety copy of FOLDER's register, also while programs
// use it; its path is printed.
int backupCommand(const App::CommandLine &line);
// --restore FOLDER COPY: the copy checked and put in the register's place while no program has
// it open; the replaced file is kept beside it.
int restoreCommand(const App::CommandLine &line);

} // namespace Tools
