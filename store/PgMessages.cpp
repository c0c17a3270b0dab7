/*
 * Turns a PostgreSQL server's failures into sentences in the program's language. A failed
 * statement goes through readableServerMessage(), which reads the SQLSTATE and names from the
 * result's fields. A failed connection has no result, so connectError() gets the state and the
 * reason out of the message text through connectionSqlState() and connectionReason(). Both test
 * single states before the class or the general case that would also match them, so the order of
 * the tests decides the wording.
 */
#include "store/PgMessages.h"

#include <algorithm>
#include <libpq-fe.h>

namespace Store {

// A null message gives an empty string, and a text without a line break comes back whole.
std::string firstLine(const char *message)
{
    std::string s = message ? message : "";
    const auto end = s.find('\n');
    if (end != std::string::npos)
        s.erase(end);
    return s;
}

// A missing result and a field the server did not send both give an empty string, so callers
// compare and join without testing for null.
std::string resultField(const PGresult *result, int code)
{
    const char *v = result ? PQresultErrorField(result, code) : nullptr;
    return v ? v : "";
}

bool contains(const std::string &text, const char *part)
{
    return text.find(part) != std::string::npos;
}

// Each failure reaching the user is given in the program's language by its SQLSTATE, with the
// table, column or constraint it names (the names stand in double quotes in every language the
// server speaks). A trigger's own RAISE text is the database's and is kept as written.
std::string readableServerMessage(const PGresult *result, const std::string &serverMessage)
{
    const std::string state = resultField(result, PG_DIAG_SQLSTATE);
    const std::string column = resultField(result, PG_DIAG_COLUMN_NAME);
    const std::string constraint = resultField(result, PG_DIAG_CONSTRAINT_NAME);
    // The n-th name in double quotes (0-based); empty when there is none.
    auto quoted = [&serverMessage](int n = 0) {
        // a and b are the opening and closing quote of one name, and n counts down over the names
        // passed. In 'column "c" of relation "t"', quoted() returns c; quoted(1) passes c, moves a
        // to the quote before t and returns t. A quote without its partner ends the search with an
        // empty string.
        std::size_t a = serverMessage.find('"');
        for (;;) {
            const auto b = a == std::string::npos ? a : serverMessage.find('"', a + 1);
            if (b == std::string::npos)
                return std::string();
            if (n-- == 0)
                return serverMessage.substr(a + 1, b - a - 1);
            a = serverMessage.find('"', b + 1);
        }
    };
    // P0001 is the state of a RAISE EXCEPTION that names no other. A trigger that sets its own
    // ERRCODE goes through the tests below like a server error.
    if (state == "P0001")
        return serverMessage;
    if (state == "23505") {
        // The detail names the key's columns: "Key (kod_fac)=(1) already exists."
        const std::string detail = resultField(result, PG_DIAG_MESSAGE_DETAIL);
        const std::string table = resultField(result, PG_DIAG_TABLE_NAME);
        // For "Key (kod_fac)=(1)" open is 4 and close is 12, so 7 characters from 5 on give
        // kod_fac; a key of two columns gives "a, b". The marks are punctuation, so a translated
        // detail works too. Without a usable detail or table name the message falls back to the
        // constraint.
        const auto open = detail.find('('), close = detail.find(")=");
        if (open != std::string::npos && close != std::string::npos && close > open && !table.empty())
            return inRunLanguage<std::string>("такое значение уже есть в другой записи (поле ",
                                              "another record already has this value (field ") +
                   table + "." + detail.substr(open + 1, close - open - 1) + ").";
        return inRunLanguage("такое значение уже есть в другой записи (ограничение " + constraint + ").",
                             "another record already has this value (constraint " + constraint + ").");
    }
    if (state == "23502")
        return inRunLanguage("поле " + column + " должно содержать значение.",
                             "the field " + column + " must have a value.");
    if (state == "23514")
        return inRunLanguage("значение не проходит проверку " + constraint + ".",
                             "the value fails the check " + constraint + ".");
    if (state == "23503")
        return inRunLanguage("запись связана с записями другой таблицы.",
                             "the record is linked to records of another table.");
    if (state == "42P01")
        return inRunLanguage("в базе нет таблицы " + quoted() + ".", "the database has no table " + quoted() + ".");
    // The column comes first in both forms of the message, so the presence of a second quoted name
    // tells which one it is.
    if (state == "42703") {
        // 'column "c" of relation "t" does not exist' (an insert or update) or 'column "c" does not exist'.
        if (const std::string table = quoted(1); !table.empty())
            return inRunLanguage("в таблице " + table + " нет поля " + quoted() + ".",
                                 "the table " + table + " has no field " + quoted() + ".");
        return inRunLanguage("в базе нет поля " + quoted() + ".", "the database has no field " + quoted() + ".");
    }
    if (state == "42883") {
        // "function nosuch(integer) does not exist": the name stands right before the argument types.
        const auto open = serverMessage.find('(');
        // In the example open is 15 and the space before the name is at 8, so 6 characters from 9
        // on give nosuch. An operator error such as "operator does not exist: integer = text" has
        // no parenthesis and gets the general wording.
        const auto start = open == std::string::npos ? open : serverMessage.rfind(' ', open);
        if (start != std::string::npos && open > start + 1)
            return inRunLanguage<std::string>("в базе нет функции ", "the database has no function ") +
                   serverMessage.substr(start + 1, open - start - 1) + ".";
        return inRunLanguage("в базе нет такой операции для этих значений.",
                             "the database has no such operation for these values.");
    }
    if (state == "42702")
        return inRunLanguage("поле названо неоднозначно: " + quoted() + ".",
                             "an ambiguous field name: " + quoted() + ".");
    // Taken when the server quotes the place of the error. One such as "syntax error at end of
    // input" quotes nothing and is caught by the second 42601 test further down.
    if (state == "42601" && !quoted().empty())
        return inRunLanguage("синтаксическая ошибка в тексте запроса рядом с \"" + quoted() + "\".",
                             "a syntax error in the query near \"" + quoted() + "\".");
    if (state == "25006")
        return inRunLanguage("база данных открыта только для чтения, изменение не сохранено.",
                             "the database is open read-only; the change is not saved.");
    if (state == "42601")
        return inRunLanguage("синтаксическая ошибка в тексте запроса.", "a syntax error in the query.");
    if (state == "42501")
        return inRunLanguage("нет прав на это действие с базой данных.", "no right to do this with the database.");
    if (state == "22001")
        return inRunLanguage("текст длиннее, чем допускает поле.", "the text is longer than the field allows.");
    if (state == "22003")
        return inRunLanguage("число вне допустимого для поля диапазона.", "the number is out of the field's range.");
    // Matches the rest of class 22 by its first two characters, for instance 22P02. It has to
    // follow 22001 and 22003, which have wordings of their own.
    if (state.rfind("22", 0) == 0)
        return inRunLanguage("значение не подходит к типу поля (" + serverMessage + ").",
                             "the value does not fit the field's type (" + serverMessage + ").");
    if (state == "55P03")
        return inRunLanguage("запись сейчас изменяет другое рабочее место; повторите действие.",
                             "another desk is changing the record now; do it again.");
    // A serialization failure and a deadlock. The server gives up the whole transaction in both,
    // so the user has to repeat the action and not just its last statement.
    if (state == "40001" || state == "40P01")
        return inRunLanguage("действие столкнулось с изменением на другом рабочем месте; повторите его.",
                             "the action clashed with a change at another desk; do it again.");
    // The server gives this state for a cancel request and also when statement_timeout runs out.
    if (state == "57014")
        return inRunLanguage("действие прервано.", "the action was interrupted.");
    if (state == "53100")
        return inRunLanguage("на сервере нет места на диске, изменение не сохранено.",
                             "the server has no space left on its disk; the change is not saved.");
    // The remaining states of class 53, such as 53200; the full disk is tested first because there
    // the user must know that the change was not saved.
    if (state.rfind("53", 0) == 0)
        return inRunLanguage("серверу не хватает ресурсов (" + serverMessage + ").",
                             "the server is short of resources (" + serverMessage + ").");
    // Errors that libpq makes itself, such as a lost connection, carry no SQLSTATE, so the state
    // and its colon are left out when empty.
    return inRunLanguage<std::string>("ошибка сервера базы данных (", "a database server error (") +
           (state.empty() ? std::string() : state + ": ") + serverMessage + ").";
}

} // namespace Store

namespace Store {

namespace {
// A SQLSTATE is made of digits and capital Latin letters. The lower-case words of a message fail
// this test, which keeps them from being taken for a state.
bool stateCharacter(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
}
} // namespace

// Returns an empty string when the text holds no state, as when no server was reached;
// connectError() relies on this to tell a server's refusal from a failure on the way to it.
std::string connectionSqlState(const std::string &message)
{
    // "FATAL:  28P01: password authentication failed ..." (the severity word is translated too).
    std::string state;
    // The text may hold the failures of several attempts one after another, so the search runs to
    // the end and the last state found stays.
    for (std::size_t at = message.find(":  "); at != std::string::npos; at = message.find(":  ", at + 1)) {
        const std::size_t code = at + 3;
        // In "FATAL:  28P01: password" the colon is at 5, code is 8 and the closing colon at 13,
        // so 28P01 is taken. Without a state, "FATAL:  password" has a letter at 13 and is passed
        // over. The length is tested first, so that code + 5 stays inside the text.
        if (code + 6 <= message.size() && message[code + 5] == ':' &&
            std::all_of(message.begin() + static_cast<std::ptrdiff_t>(code),
                        message.begin() + static_cast<std::ptrdiff_t>(code + 5), stateCharacter))
            state = message.substr(code, 5);
    }
    return state;
}

namespace {
// The server's own words after the state, else libpq's first line.
std::string connectionReason(const std::string &message, const std::string &state)
{
    // Searches from the end to match the last state, which connectionSqlState() returned. The 5
    // added to its length covers the colon and two spaces before it and the colon and space after
    // it.
    if (!state.empty())
        if (const auto at = message.rfind(":  " + state + ": "); at != std::string::npos)
            return firstLine(message.c_str() + at + state.size() + 5);
    // The last "failed: " is used and its 8 characters go with it: 'connection to server at "h",
    // port 5432 failed: Connection refused' leaves "Connection refused". A line without it is
    // returned whole.
    std::string line = firstLine(message.c_str());
    // libpq puts what it tried in front ('connection to server at "h" (1.2.3.4), port 5432 failed: ').
    if (const auto at = line.rfind("failed: "); at != std::string::npos)
        line.erase(0, at + 8);
    return line;
}
} // namespace

// A state sent by the server outweighs the flags of the failure: neededPassword, timedOut and
// duringTls count when the state is empty.
Error connectError(const ConnectFailure &failure, const std::string &server, const std::string &user)
{
    const char *const source = "Kerlan.Store";
    const std::string state = connectionSqlState(failure.message);
    const std::string reason = connectionReason(failure.message, state);
    // The one case that gives AuthFailed; the others give ProviderError. The wording does not say
    // whether the name, the password or the permission was at fault, because the states do not
    // reliably tell.
    if (state == "28P01" || state == "28000" || (state.empty() && failure.neededPassword))
        return Error(ErrorNumber::AuthFailed,
                     inRunLanguage("Сервер базы данных " + server + " отклонил вход пользователя " + user +
                                       ": неверное имя пользователя или пароль, или этому пользователю вход не "
                                       "разрешён.",
                                   "The database server " + server + " refused the login of the user " + user +
                                       ": wrong user name or password, or this user may not log in."),
                     source);
    if (state == "3D000")
        return Error(ErrorNumber::ProviderError,
                     inRunLanguage("На сервере базы данных " + server + " нет такой базы данных.",
                                   "The database server " + server + " has no such database."),
                     source);
    // Must stand before the general refusal below, which would match 53300 as well.
    if (state == "53300")
        return Error(
            ErrorNumber::ProviderError,
            inRunLanguage("Сервер базы данных " + server + " не принимает больше подключений (" + reason + ").",
                          "The database server " + server + " accepts no more connections (" + reason + ")."),
            source);
    if (state.empty() && failure.timedOut)
        return Error(ErrorNumber::ProviderError,
                     inRunLanguage("Не удалось подключиться к серверу базы данных " + server +
                                       ": сервер не ответил за " + std::to_string(failure.timeoutSeconds) + " с.",
                                   "Cannot connect to the database server " + server +
                                       ": the server did not answer in " + std::to_string(failure.timeoutSeconds) +
                                       " s."),
                     source);
    // Tested after the timeout, so a handshake that ran out of time is reported as a server that
    // did not answer and not as a certificate problem.
    if (state.empty() && failure.duringTls)
        return Error(ErrorNumber::ProviderError,
                     inRunLanguage("Не удалось установить защищённое соединение (TLS) с сервером базы данных " +
                                       server + " (" + reason +
                                       "). Проверьте, что сервер принимает TLS, что его сертификат выдан на это имя и "
                                       "что есть корневой сертификат (~/.postgresql/root.crt), или впишите в "
                                       "настройки sslmode.",
                                   "Cannot make a secure (TLS) connection to the database server " + server + " (" +
                                       reason +
                                       "). Check that the server accepts TLS, that its certificate is issued for this "
                                       "name and that the root certificate is there (~/.postgresql/root.crt), or set "
                                       "sslmode in the settings."),
                     source);
    // The server answered and refused for some other reason, so its state and words are passed on.
    // Class 08 (connection trouble) and 57P03 (the server is starting or stopping) fall through to
    // the message that it is out of reach.
    if (!state.empty() && state.rfind("08", 0) != 0 && state != "57P03")
        return Error(
            ErrorNumber::ProviderError,
            inRunLanguage("Сервер базы данных " + server + " отказал в подключении (" + state + ": " + reason + ").",
                          "The database server " + server + " refused the connection (" + state + ": " + reason + ")."),
            source);
    return Error(
        ErrorNumber::ProviderError,
        inRunLanguage(
            "Не удалось подключиться к серверу базы данных " + server + ": сервер недоступен (" + reason + ").",
            "Cannot connect to the database server " + server + ": the server is out of reach (" + reason + ")."),
        source);
}

} // namespace Store
