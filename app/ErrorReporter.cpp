/*
 * Turns anything thrown into a Store::Error and passes it to a handler that shows it in Russian or
 * drops it. runGuarded catches, currentError converts, and the FailureHandler given by the caller
 * decides what the user sees. Handlers from reportThroughMyError lead to MyError, which picks text
 * and icon by error number; those from reportPlain show the bare number, description and source.
 * runEachStep repeats this for a list of steps.
 */
#include "app/ErrorReporter.h"

#include "app/ProgramState.h"

#include <new>

namespace App {

namespace {
// Must stand before the texts below, whose initialisers use it: within one source file such
// objects are initialised in the order they are defined.
const QString CRLF = QStringLiteral("\r\n");

// A refused account and a closed connection are told as what they are: naming a missing file for
// them sent users looking for a file that was there all along.
const QString kAccountRefused = QStringLiteral("Неверное имя учётной записи или пароль рабочей группы.") + CRLF +
                                QStringLiteral("Проверьте учётную запись в настройках программы ") + CRLF +
                                QStringLiteral("(kerlan-initdb --save-settings записывает её заново). ") + CRLF;
// A server's refusal says what puts it right in its own words (the desk's server account).
const QString kServerLoginRefused =
    QStringLiteral("Сервер базы данных не принял учётную запись этого рабочего места.") + CRLF;
const QString kNotConnected = QStringLiteral("База данных не подключена; причина названа ") + CRLF +
                              QStringLiteral("в первом сообщении при запуске программы. ") + CRLF;

// The common tail of the classified messages. It adds no line break after the source, so it has to
// come last.
QString detailBlock(std::int32_t number, const QString &description, const QString &source)
{
    return QStringLiteral("Дополнительная информация: ") + CRLF + QStringLiteral("Код ошибки ") +
           QString::number(number) + CRLF + QStringLiteral("Описание причины возникновения ошибки") + CRLF +
           description + CRLF + source;
}
} // namespace

QString myErrorText(std::int32_t number, const QString &description, const QString &source)
{
    switch (number) {
    case Store::ErrorNumber::AuthFailed:
        // One error number covers two different accounts. Only a source exactly equal to
        // kServerLoginSource selects the server text; any other source is taken as the workgroup
        // account.
        return (source == kServerLoginSource ? kServerLoginRefused : kAccountRefused) +
               detailBlock(number, description, source);
    case Store::ErrorNumber::ConnectionClosed:
        return QStringLiteral("Невозможно произвести считывание записей из базы.") + CRLF + kNotConnected +
               detailBlock(number, description, source);
    case Store::ErrorNumber::DatabaseDamaged:
        return QStringLiteral("Реестр повреждён.") + CRLF + detailBlock(number, description, source);
    case Store::ErrorNumber::ObjectClosed:
        return detailBlock(number, description, source);
    case Store::ErrorNumber::InvalidUseOfNull:
        return QStringLiteral("Поле записи пустое.") + CRLF + QStringLiteral("Внеситете нужную запись. ") + CRLF +
               detailBlock(number, description, source);
    // A number without a case of its own still shows everything known about it, on one line under
    // the heading.
    default:
        return QStringLiteral("Неопознаная ошибка") + CRLF + QString::number(number) + QStringLiteral(" ") +
               description + QStringLiteral(" ") + source;
    }
}

// An empty field is something the user can fill in, so it alone gets the milder icon.
MsgIcon myErrorIcon(std::int32_t number)
{
    return number == Store::ErrorNumber::InvalidUseOfNull ? MsgIcon::Information : MsgIcon::Critical;
}

void MyError(MessageBoxInterface &box, const std::int32_t &errNum, const Store::Error &current)
{
    // Heading, code and icon follow errNum, while description and source come from current; the
    // number held in current is not consulted here.
    const QString text =
        myErrorText(errNum, QString::fromStdString(current.description()), QString::fromStdString(current.source()));
    box.show(text, kTitle, myErrorIcon(errNum), MsgButtons::Ok);
}

QString plainErrorText(const Store::Error &error)
{
    return QString::number(error.number()) + QStringLiteral(" ") + QString::fromStdString(error.description()) +
           QStringLiteral(" ") + QString::fromStdString(error.source());
}

// The pointer must not be null, since rethrowing a null one is undefined. The order of the catch
// clauses matters: std::bad_alloc derives from std::exception and would be reported as a provider
// error if it came second.
Store::Error currentError(std::exception_ptr thrown)
{
    try {
        std::rethrow_exception(thrown);
    } catch (const Store::Error &e) {
        return e;
    } catch (const std::bad_alloc &) {
        return Store::Error(Store::ErrorNumber::OutOfMemory, "Недостаточно памяти.", "Kerlan");
    } catch (const std::exception &) {
        // The library's own texts are English and say nothing a user can act on.
        return Store::Error(Store::ErrorNumber::ProviderError, "Непредвиденная ошибка программы.", "Kerlan");
    } catch (...) {
        return Store::Error(Store::ErrorNumber::InternalError, "Внутренняя ошибка программы.", "Kerlan");
    }
}

// An empty onFailure is allowed, and the failure then shows only in the result. An empty work also
// counts as a failure, because calling it throws std::bad_function_call inside the try. What
// onFailure itself throws is not caught and reaches the caller.
bool runGuarded(const Step &work, const FailureHandler &onFailure)
{
    try {
        work();
        return true;
    } catch (...) {
        const Store::Error error = currentError(std::current_exception());
        if (onFailure)
            onFailure(error);
        return false;
    }
}

void runEachStep(const FailureHandler &onFailure, std::initializer_list<Step> steps)
{
    // The result is dropped on purpose of going on: if the second of three steps throws, onFailure
    // runs once and the third step still runs. An exception out of onFailure ends the loop.
    for (const Step &step : steps)
        runGuarded(step, onFailure);
}

FailureHandler reportThroughMyError(ProgramState &, MessageBoxInterface &box)
{
    // The box is held by reference, so it must outlive the returned handler.
    return [&box](const Store::Error &error) { MyError(box, error.number(), error); };
}

FailureHandler reportPlain(MessageBoxInterface &box, MsgIcon icon)
{
    // The icon is copied, but the box is held by reference and must outlive the handler.
    return [&box, icon](const Store::Error &error) { box.tell(plainErrorText(error), icon); };
}

FailureHandler ignoreFailure()
{
    return [](const Store::Error &) {};
}

} // namespace App
