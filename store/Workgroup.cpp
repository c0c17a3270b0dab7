/*
 * Keeps accounts in a text file: a fixed header line, then a line per account with the name, a tab
 * and a libsodium password hash. Creating a file and adding an account both build the new line
 * with accountLine and hand the complete text to writeWhole, which swaps it into place.
 * Verification only reads, looking for the first line whose folded name matches. Each public
 * function calls initSodium before it does anything else, and no state is kept between calls.
 */
#include "store/Workgroup.h"

#include "store/Error.h"
#include "store/TextFold.h"
#include "store/Utf8Path.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sodium.h>
#include <sstream>

namespace Store::Workgroup {

namespace {
const char *const kSource = "Kerlan.Workgroup";
const char *const kHeader = "KERLAN-WORKGROUP 1";

void initSodium()
{
    // sodium_init returns 1 when the library is already initialised, so repeated calls pass and
    // only a negative result is a failure.
    if (sodium_init() < 0)
        throw Error(ErrorNumber::ProviderError,
                    inRunLanguage("Не удалось инициализировать библиотеку шифрования.",
                                  "Cannot initialise the encryption library."),
                    kSource);
}

std::ifstream openWorkgroup(const std::string &path)
{
    std::ifstream in(utf8Path(path), std::ios::binary);
    if (!in)
        throw Error(ErrorNumber::ProviderError,
                    inRunLanguage("Не найден или недоступен файл рабочей группы: " + path,
                                  "The workgroup file is not found or cannot be read: " + path),
                    kSource);
    return in;
}

[[noreturn]] void notAWorkgroup(const std::string &path)
{
    throw Error(ErrorNumber::ProviderError,
                inRunLanguage("Файл " + path + " не является файлом рабочей группы Kerlan.",
                              "The file " + path + " is not a Kerlan workgroup file."),
                kSource);
}

bool validUser(const std::string &user)
{
    // A tab ends the name and a line break ends the account, so a name holding either would be
    // read back as different fields or lines.
    return !user.empty() && user.find_first_of("\t\r\n") == std::string::npos;
}

std::string accountLine(const std::string &user, const std::string &password, HashCost cost)
{
    // The string holds the salt and the cost settings beside the hash and ends with a zero byte.
    // Accounts of different cost can therefore share a file, and verify needs no cost argument.
    char hash[crypto_pwhash_STRBYTES];
    const auto ops = cost == HashCost::Minimal ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const auto mem = cost == HashCost::Minimal ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    if (crypto_pwhash_str(hash, password.data(), password.size(), ops, mem) != 0)
        throw Error(ErrorNumber::ProviderError,
                    inRunLanguage("Недостаточно памяти для вычисления хэша пароля.",
                                  "Not enough memory to compute the password's hash."),
                    kSource);
    return user + '\t' + hash + '\n';
}

// Writes the file's whole text under a temporary name, then puts it in place.
void writeWhole(const std::string &path, const std::string &text)
{
    std::error_code ec;
    // The temporary file sits in the same folder as the target, so the rename does not have to
    // cross file systems.
    const std::string tmp = path + ".tmp";
    {
        std::ofstream out(utf8Path(tmp), std::ios::binary | std::ios::trunc);
        out << text;
        // Closing flushes the buffer, so a full disk may show only now; the stream is tested after
        // this, before the old file is touched.
        out.close();
        if (!out) {
            // ec takes any failure of the removal, so the caller still gets the write error.
            std::filesystem::remove(utf8Path(tmp), ec);
            throw Error(ErrorNumber::ProviderError,
                        inRunLanguage("Не удалось записать файл рабочей группы: " + path,
                                      "Cannot write the workgroup file: " + path),
                        kSource);
        }
    }
    // A file replaced keeps who may read and write it.
    if (const auto status = std::filesystem::status(utf8Path(path), ec); !ec && std::filesystem::exists(status))
        std::filesystem::permissions(utf8Path(tmp), status.permissions(), ec);
    // Until this succeeds the file at path keeps its old content. The call clears ec on success,
    // so an error left by the permissions step is not taken for a failed rename.
    std::filesystem::rename(utf8Path(tmp), utf8Path(path), ec);
    if (ec) {
        std::filesystem::remove(utf8Path(tmp), ec);
        throw Error(ErrorNumber::ProviderError,
                    inRunLanguage("Не удалось записать файл рабочей группы: " + path,
                                  "Cannot write the workgroup file: " + path),
                    kSource);
    }
}
} // namespace

void create(const std::string &path, const std::string &user, const std::string &password, HashCost cost)
{
    initSodium();
    if (!validUser(user))
        throw Error(ErrorNumber::InvalidArgument,
                    inRunLanguage("Недопустимое имя учётной записи.", "The account name is not allowed."), kSource);
    std::error_code ec;
    if (std::filesystem::exists(utf8Path(path), ec))
        throw Error(
            ErrorNumber::ProviderError,
            inRunLanguage("Файл рабочей группы уже существует: " + path, "The workgroup file already exists: " + path),
            kSource);
    // The hash is computed last, after the cheap checks on the name and the file, because it is
    // slow by design.
    writeWhole(path, std::string(kHeader) + '\n' + accountLine(user, password, cost));
}

void addAccount(const std::string &path, const std::string &user, const std::string &password, HashCost cost)
{
    initSodium();
    if (!validUser(user))
        throw Error(ErrorNumber::InvalidArgument,
                    inRunLanguage("Недопустимое имя учётной записи.", "The account name is not allowed."), kSource);
    std::ifstream in = openWorkgroup(path);
    std::string text, line;
    // Folding makes "Семёнов" and "СЕМЕНОВ" the same account, so adding one when the other is
    // present is refused.
    const std::u32string wanted = foldForCompare(user);
    bool first = true;
    while (std::getline(in, line)) {
        std::string bare = line;
        if (!bare.empty() && bare.back() == '\r')
            bare.pop_back();
        // Only the first line is held against the header; the first flag also keeps that line out
        // of the name comparison below.
        if (first && bare != kHeader)
            notAWorkgroup(path);
        if (const auto tab = bare.find('\t');
            !first && tab != std::string::npos && foldForCompare(bare.substr(0, tab)) == wanted)
            throw Error(ErrorNumber::InvalidArgument,
                        inRunLanguage("Учётная запись " + user + " уже есть в файле рабочей группы " + path + ".",
                                      "The account " + user + " is already in the workgroup file " + path + "."),
                        kSource);
        // Every line is written back with a plain LF. A last line that had no line end gains one,
        // so the new account cannot run on from it.
        text += bare + '\n';
        first = false;
    }
    // An empty file never enters the loop, so the flag is still set and the missing header is
    // reported here.
    if (first)
        notAWorkgroup(path);
    // Windows does not let a file held open by this stream be replaced, so it is closed before
    // writeWhole renames over it.
    in.close();
    writeWhole(path, text + accountLine(user, password, cost));
}

void verify(const std::string &path, const std::string &user, const std::string &password)
{
    initSodium();
    std::ifstream in = openWorkgroup(path);
    std::string line;
    // A file passed through a Windows editor or copy has CR LF line ends; the CR is not data.
    const auto readLine = [&in, &line] {
        if (!std::getline(in, line))
            return false;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return true;
    };
    // readLine comes first, so an empty file is reported as not a workgroup file, the same as a
    // wrong header.
    if (!readLine() || line != kHeader)
        notAWorkgroup(path);
    const std::u32string wanted = foldForCompare(user);
    while (readLine()) {
        const auto tab = line.find('\t');
        // A line without a tab carries no hash and is passed over.
        if (tab == std::string::npos)
            continue;
        if (foldForCompare(line.substr(0, tab)) != wanted)
            continue;
        const std::string hash = line.substr(tab + 1);
        // The password is hashed again with the salt and cost read from the stored string; 0 means
        // a match, and returning without an exception is the success signal.
        if (crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0)
            return;
        // addAccount allows a folded name only once, so no later line is tried. A wrong password
        // leaves the loop for the same error as an unknown name, and the message does not tell
        // them apart.
        break;
    }
    throw Error(ErrorNumber::AuthFailed,
                inRunLanguage("Неверное имя учётной записи или пароль.", "Wrong account name or password."), kSource);
}

} // namespace Store::Workgroup
