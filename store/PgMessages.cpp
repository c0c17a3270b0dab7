/*
 * Turns a failed PostgreSQL result into a Russian sentence for the user. readableServerMessage()
 * picks the sentence by SQLSTATE, using resultField() for the names the server sends as separate
 * fields and cutting the others out of the English text. Its tests run in order from particular
 * codes to whole classes, so a new code must stand before the class that contains it. The helpers
 * accept missing results and messages and give empty text for them.
 */
#include "store/PgMessages.h"

#include <libpq-fe.h>

namespace Store {

std::string firstLine(const char *message)
{
    std::string s = message ? message : "";
    const auto end = s.find('\n');
    if (end != std::string::npos)
        s.erase(end);
    return s;
}

std::string resultField(const PGresult *result, int code)
{
    // Errors made by libpq itself, such as a lost connection, carry few of these fields, so
    // callers must expect empty text.
    const char *v = result ? PQresultErrorField(result, code) : nullptr;
    return v ? v : "";
}

bool contains(const std::string &text, const char *part)
{
    return text.find(part) != std::string::npos;
}

// The server's messages are in English; each reaching the user is given in the program's language
// by its SQLSTATE, with the table, column or constraint it names. A trigger's own RAISE text is
// the database's and is kept as written.
std::string readableServerMessage(const PGresult *result, const std::string &serverMessage)
{
    const std::string state = resultField(result, PG_DIAG_SQLSTATE);
    const std::string column = resultField(result, PG_DIAG_COLUMN_NAME);
    const std::string constraint = resultField(result, PG_DIAG_CONSTRAINT_NAME);
    // Gives the text between the first two double quotes, so for column "c" of relation "t" it is
    // c; with fewer than two quotes it is empty.
    auto quoted = [&serverMessage] {
        const auto a = serverMessage.find('"');
        const auto b = a == std::string::npos ? a : serverMessage.find('"', a + 1);
        return b == std::string::npos ? std::string() : serverMessage.substr(a + 1, b - a - 1);
    };
    if (state == "P0001")
        return serverMessage;
    if (state == "23505") {
        // "Key (kod_fac)=(1) already exists." names the key's columns.
        const std::string detail = resultField(result, PG_DIAG_MESSAGE_DETAIL);
        const std::string table = resultField(result, PG_DIAG_TABLE_NAME);
        // In the example above "(" is at 4 and ")=" at 12, so the 7 characters from 5 on are
        // kod_fac. A key of several columns gives them all, separated by commas. Without a usable
        // detail or table name the constraint is named instead.
        const auto open = detail.find('('), close = detail.find(")=");
        if (open != std::string::npos && close != std::string::npos && close > open && !table.empty())
            return "такое значение уже есть в другой записи (поле " + table + "." +
                   detail.substr(open + 1, close - open - 1) + ").";
        return "такое значение уже есть в другой записи (ограничение " + constraint + ").";
    }
    if (state == "23502")
        return "поле " + column + " должно содержать значение.";
    if (state == "23514")
        return "значение не проходит проверку " + constraint + ".";
    if (state == "23503")
        return "запись связана с записями другой таблицы.";
    if (state == "42P01")
        return "в базе нет таблицы " + quoted() + ".";
    if (state == "42703") {
        // 'column "c" of relation "t" does not exist' (an insert or update) or 'column "c" does not exist'.
        const std::string of = " of relation \"";
        // The table is the name after this phrase; quoted() still finds the column, which comes
        // first in the message.
        if (const auto at = serverMessage.find(of); at != std::string::npos) {
            const auto end = serverMessage.find('"', at + of.size());
            return "в таблице " + serverMessage.substr(at + of.size(), end - at - of.size()) + " нет поля " + quoted() +
                   ".";
        }
        return "в базе нет поля " + quoted() + ".";
    }
    if (state == "42883") {
        // "function nosuch(integer) does not exist"
        const std::string prefix = "function ";
        // In the example the name runs from 9 to the bracket at 15, giving nosuch. A missing
        // operator has the same SQLSTATE but another wording, and gets the general sentence.
        if (serverMessage.rfind(prefix, 0) == 0)
            return "в базе нет функции " +
                   serverMessage.substr(prefix.size(), serverMessage.find('(') - prefix.size()) + ".";
        return "в базе нет такой операции для этих значений.";
    }
    if (state == "42702")
        return "поле названо неоднозначно: " + quoted() + ".";
    // The three tests for 42601 go from the most telling to the plainest: the text broke off, it
    // failed near a quoted word, or nothing more is known.
    if (state == "42601" && contains(serverMessage, "at end of input"))
        return "текст запроса не закончен.";
    if (state == "42601" && !quoted().empty())
        return "синтаксическая ошибка в тексте запроса рядом с \"" + quoted() + "\".";
    if (state == "25006")
        return "база данных открыта только для чтения, изменение не сохранено.";
    if (state == "42601")
        return "синтаксическая ошибка в тексте запроса.";
    if (state == "42501")
        return "нет прав на это действие с базой данных.";
    if (state == "22001")
        return "текст длиннее, чем допускает поле.";
    if (state == "22003")
        return "число вне допустимого для поля диапазона.";
    // The rest of class 22, for instance 22P02 for letters in a number field. 22001 and 22003 have
    // their own sentences above and would be swallowed if this came first.
    if (state.rfind("22", 0) == 0)
        return "значение не подходит к типу поля (" + serverMessage + ").";
    if (state == "55P03")
        return "запись сейчас изменяет другое рабочее место; повторите действие.";
    if (state == "40001" || state == "40P01")
        return "действие столкнулось с изменением на другом рабочем месте; повторите его.";
    if (state == "57014")
        return "действие прервано.";
    if (state == "53100")
        return "на сервере нет места на диске, изменение не сохранено.";
    // Class 53 without the full disk handled above, for instance too many connections.
    if (state.rfind("53", 0) == 0)
        return "серверу не хватает ресурсов (" + serverMessage + ").";
    // A code without a sentence of its own keeps the server's text and shows the code, so the
    // cause can still be looked up.
    return "ошибка сервера базы данных (" + (state.empty() ? std::string() : state + ": ") + serverMessage + ").";
}

} // namespace Store
