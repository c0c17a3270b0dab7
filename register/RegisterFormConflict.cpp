// A change or delete the store refused because another desk (or another window of this one)
// changed or deleted the applicant after this desk read him. Nothing was written. The clerk must
// not go on looking at a row that is no longer stored, nor lose unseen what he typed: the register
// is read again and shows the applicant as stored now (deleted: the register without him, on his
// neighbour), editing ends, and the message says what happened and names the typed values that
// are not stored, so that he can enter them again after looking at the other desk's change.
#include "app/MessageBox.h"
#include "app/ProgramState.h"
#include "app/Texts.h"
#include "register/ApplicantKey.h"
#include "register/RegisterForm.h"
#include "store/Error.h"

#include <QStringList>

namespace Register {

namespace {

// What became of the applicant, learnt by reading him by his key.
enum class Fate {
    Changed,    // stored with other values; the register shows him
    LeftSearch, // changed so that the current search no longer holds him
    Deleted,
    Unknown, // he could not be read again
};

QString fullName(const Store::Recordset &rs)
{
    QStringList names;
    for (const char *column : {"family", "name", "otch"})
        if (const QString name = App::storedAsText(rs.field(column)); !name.isEmpty())
            names << name;
    return names.join(QLatin1Char(' '));
}

QString rowChangedMessage(bool deleting, Fate fate, const QString &who, const QStringList &lost, bool typed)
{
    const QString where = QStringLiteral("на другом рабочем месте или в другом окне");
    const QString named = who.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(who);
    if (deleting && fate == Fate::Deleted)
        return QStringLiteral("Абитуриент%1 уже удалён %2. Окно показывает реестр без него.").arg(named, where);
    QString m = deleting ? QStringLiteral("Абитуриент не удалён: пока окно показывало его%1, ").arg(named)
                         : QStringLiteral("Абитуриент не сохранен: пока вы его изменяли%1, ").arg(named);
    switch (fate) {
    case Fate::Changed:
        m += QStringLiteral("его изменили %1. Окно показывает его таким, как он сохранён сейчас.").arg(where);
        break;
    case Fate::LeftSearch:
        m += QStringLiteral("его изменили %1, и под текущий поиск он больше не подходит. Окно показывает "
                            "найденных без него; «Сброс» покажет его.")
                 .arg(where);
        break;
    case Fate::Deleted:
        m += QStringLiteral("его удалили %1. Окно показывает реестр без него.").arg(where);
        break;
    case Fate::Unknown:
        m += QStringLiteral("его изменили или удалили %1; ничего не записано.").arg(where);
        break;
    }
    if (deleting) {
        if (fate == Fate::Changed)
            m += QStringLiteral(" Если его всё же нужно удалить, нажмите «Удалить» ещё раз.");
        return m;
    }
    if (!lost.isEmpty()) {
        m += QStringLiteral("\nНе сохранено из введённого вами: ") + lost.join(QStringLiteral(", ")) + QLatin1Char('.');
        if (fate == Fate::Changed)
            m += QStringLiteral(" Чтобы сохранить это, нажмите «Изменить» и введите снова.");
        else if (fate == Fate::LeftSearch)
            m += QStringLiteral(" Чтобы сохранить это, нажмите «Сброс», найдите его и измените снова.");
    } else if (typed && (fate == Fate::Changed || fate == Fate::LeftSearch)) {
        m += QStringLiteral("\nВсё, что вы ввели, в нём уже сохранено.");
    }
    return m;
}

} // namespace

void RegisterForm::showAfterRowChanged(Refused act, const std::vector<Written> &written)
{
    Store::Recordset &rs = m_state.session.rsAbitur;
    const bool deleting = act == Refused::Delete;

    // Before anything is read again: whom the clerk acted on, and which values he asked for differ
    // from the row as this desk read it (what he typed or picked).
    Store::Value key;
    QString who;
    std::vector<const Written *> typed;
    App::runGuarded(
        [&] {
            key = rs.field("kod_id");
            who = fullName(rs);
            for (const Written &w : written)
                if (App::storedAsText(w.value) != App::storedAsText(rs.field(w.column)))
                    typed.push_back(&w);
        },
        App::ignoreFailure());

    // The applicant as stored now, read by his key: what the clerk typed and the store does not
    // hold now is named in the message.
    Fate fate = Fate::Unknown;
    Store::Recordset now;
    App::runGuarded(
        [&] {
            now.open("select * from abitur where kod_id = " + std::to_string(key.toInt32()) + ";", m_state.cnBase,
                     Store::Option::OpenStatic, Store::Option::LockReadOnly, Store::Option::CmdText);
            fate = now.eof() ? Fate::Deleted : Fate::Changed;
        },
        App::ignoreFailure());
    QStringList lost;
    for (const Written *w : typed) {
        bool stored = false;
        if (fate == Fate::Changed)
            App::runGuarded([&] { stored = App::storedAsText(now.field(w->column)) == App::storedAsText(w->value); },
                            App::ignoreFailure());
        if (!stored)
            lost << w->caption + QStringLiteral(" «") + w->shown + QStringLiteral("»");
    }

    // The register read again, on him when it still holds him, else on his neighbour.
    forgetTyped();
    App::runEachStep(m_report, {
                                   [&] { applyControls(deleting ? EditStep::Deleted : EditStep::ChangeSaved); },
                                   [&] {
                                       rs.requery(Store::Option::Unspecified);
                                       const int found = rowWithKey(rs, key);
                                       if (fate == Fate::Changed && found == 0)
                                           fate = Fate::LeftSearch;
                                       setRange(rs.recordCount());
                                       if (found > 0)
                                           setValue(found);
                                       showAtPosition();
                                   },
                                   [&] { showCounter(); },
                                   [&] { gridOnRegisterRowsAt(m_position); },
                                   [&] { gridVid(); },
                               });
    setBrowsing(true);
    emit registerReopened();
    publishControls();
    syncGrid();
    m_box.tell(rowChangedMessage(deleting, fate, fate == Fate::Changed ? QString() : who, lost, !typed.empty()),
               App::MsgIcon::Exclamation);
    emit focusRequested(Field::Family);
}

} // namespace Register
