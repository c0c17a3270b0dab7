#pragma once

#include <atomic>
#include <type_traits>
#include <utility>

namespace Errors {

// The language a run speaks to its user, chosen once by the program's main: the window programs
// speak Russian whatever the locale (the committee's interface is Russian); a command-line program
// speaks its user's locale, so that what the layers below it raise reads in the same language as
// its own lines. Russian until a program chooses otherwise, so a caller that never sets it (a
// window, a test) hears the Russian texts it has always heard.
enum class Language { Russian, English };

namespace Detail {
inline std::atomic<Language> &runLanguage()
{
    static std::atomic<Language> language{Language::Russian};
    return language;
}
} // namespace Detail

inline void setRunLanguage(Language language)
{
    Detail::runLanguage().store(language);
}
inline Language runLanguage()
{
    return Detail::runLanguage().load();
}

// The one of a text's two wordings that the run speaks. Every text a layer may raise or print is
// given in both languages at the place it is made.
template <class Text> Text inRunLanguage(Text ru, std::type_identity_t<Text> en)
{
    return runLanguage() == Language::English ? std::move(en) : std::move(ru);
}

} // namespace Errors
