#pragma once

#include "settings/DeskSettings.h"

#include <QString>

namespace Settings {
class InstallationSettings;
} // namespace Settings

namespace App {
class MessageBoxInterface;
} // namespace App

namespace Options {

// The setting that keeps the documents' numbered names, as the window and its messages say it.
inline const QString kNumberedNamesCaption = QStringLiteral("Называть документы Result000n.doc (по номеру)");

// The rules of "Настройка", without widgets: the values as stored, and saving new ones, which are
// checked first. Refused values are told, all problems in one message, and nothing is stored; the
// documents folder and the question before opening take effect at the next document, the server
// at the next start (the open register is not moved to another database under the user's hands).
class SettingsForm {
public:
    SettingsForm(Settings::InstallationSettings &settings, App::MessageBoxInterface &box);

    // The values as stored when the window read them (at opening, then at each save): what its
    // fields show, and what tells the clerk's changes from the rest.
    const Settings::DeskSettings &stored() const { return m_stored; }
    // What the window says of the stored connection where saving will not keep it as shown: a
    // password in it is dropped, a text the window cannot read is kept until a server is given.
    // Empty otherwise.
    QString storedServerNote() const;
    // Checks and stores; true when stored (also when nothing changed). Only what was changed here
    // is written: a setting another program window stored meanwhile keeps its value, and one that
    // both changed is refused once, naming it (the next save writes the values given).
    bool save(const Settings::DeskSettings &values);

private:
    // Takes in the settings as stored now; false (told) when the clerk and another window both
    // changed a setting since this window read them.
    bool followOtherWindows(Settings::DeskSettings &values);

    Settings::InstallationSettings &m_settings;
    App::MessageBoxInterface &m_box;
    Settings::DeskSettings m_stored;
    // What the store held when last looked at: a setting both changed is refused only while another
    // window's value is new since then.
    Settings::DeskSettings m_seen;
};

} // namespace Options
