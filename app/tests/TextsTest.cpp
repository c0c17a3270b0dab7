// Stored texts reach the windows with every character, one-line names refuse control characters, and
// Qt's own buttons read in Russian.
#include "app/Texts.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// Each case runs through both conversions, and a case name labels the failure.
TEST(TextsTest, storedTextsKeepEveryCharacterALeadingByteOrderMarkIncluded)
{
    const struct {
        const char *name;
        // A std::string with its own length, since a NUL may stand inside. innerNul passes 9
        // explicitly: 4 bytes for "Ив", 1 for the NUL, 4 for "ан". Without the count the string
        // would end after "Ив".
        std::string stored;
        // Bytes that are not valid UTF-8 come out as U+FFFD and the text around them stays: C0 80
        // gives two, while a lone D0 gives one and keeps the blank after it.
        QString shown;
    } cases[] = {
        {"plain", "Иванов", QStringLiteral("Иванов")},
        {"empty", "", QString()},
        {"leadingMark", "\xEF\xBB\xBFИванов", QChar(0xFEFF) + QStringLiteral("Иванов")},
        {"onlyTheMark", "\xEF\xBB\xBF", QString(QChar(0xFEFF))},
        {"twoMarks", "\xEF\xBB\xBF\xEF\xBB\xBF", QString(2, QChar(0xFEFF))},
        {"innerNul", std::string("Ив\0ан", 9), QStringLiteral("Ив") + QChar(0) + QStringLiteral("ан")},
        {"malformedByte", "Ив\xFF", QStringLiteral("Ив") + QChar(0xFFFD)},
        {"latinAndGreek", "Müller Σοφία", QStringLiteral("Müller Σοφία")},
        {"overlongNul", "Ив\xC0\x80", QStringLiteral("Ив") + QString(2, QChar(0xFFFD))},
        {"leadWithoutItsByte", "Ив\xD0 ан", QStringLiteral("Ив") + QChar(0xFFFD) + QStringLiteral(" ан")},
        {"threeBytes", "Ив€", QStringLiteral("Ив€")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(App::fromStored(c.stored), c.shown) << c.name;
        // Appended after what a document line already holds, the same characters.
        std::u16string line = u"1. ";
        // The line is not empty beforehand, so a leading mark lands at index 3, in mid-text, and
        // must survive there too.
        App::appendStored(line, c.stored);
        EXPECT_EQ(QString::fromStdU16String(line), QStringLiteral("1. ") + c.shown) << c.name;
    }
}

TEST(TextsTest, controlCharactersAreFoundAndNamedFormatCharactersAreNot)
{
    const struct {
        const char *name;
        QString text;
        // Zero-based index of the first control character, or -1 when there is none. U+FEFF and
        // U+200B are format characters, so they give -1.
        qsizetype at;
    } cases[] = {
        {"plain", QStringLiteral("Абдыкадырова-Ли"), -1},
        {"empty", QString(), -1},
        {"byteOrderMark", QChar(0xFEFF) + QStringLiteral("Ли"), -1},
        {"zeroWidthSpace", QStringLiteral("Ли") + QChar(0x200B), -1},
        {"nul", QStringLiteral("Ли") + QChar(0), 2},
        {"tab", QStringLiteral("\tЛи"), 0},
        {"lineFeed", QStringLiteral("Л\nи"), 1},
        {"delete", QStringLiteral("Ли\x7f"), 2},
        {"c1Control", QStringLiteral("Л") + QChar(0x9F), 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(App::controlCharacterAt(c.text), c.at) << c.name;
    // The code is padded to four upper-case hex digits.
    EXPECT_EQ(App::characterCode(QChar(0)), "U+0000");
    EXPECT_EQ(App::characterCode(QChar(0x9F)), "U+009F");
    // An empty message means that the text is accepted.
    EXPECT_TRUE(App::controlCharacterMessage("Имя", "Ли").isEmpty());
    // The message counts positions from one: U+001B stands at index 2, so the clerk reads "позиция
    // 3".
    const QString message = App::controlCharacterMessage("Имя", QStringLiteral("Ли") + QChar(0x1B));
    EXPECT_TRUE(message.startsWith("В поле «Имя» есть управляющий символ (U+001B, позиция 3)"))
        << message.toStdString();
}

// Passes only with a Russian translation installed in the application, because translate returns
// the source text when it finds none. The ampersand belongs to the looked-up text.
TEST(TranslationsTest, qtButtonsReadInRussian)
{
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), "&Да");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&No"), "&Нет");
}

} // namespace

// One tab or line break changes the treatment of the whole text: runWithBlanks loses its two
// leading blanks as well, though no break touches them, while blanksAloneAreKept keeps every
// blank.
TEST(TextsTest, tabsAndLineBreaksOfAPastedTextBecomeSingleSpaces)
{
    const struct {
        const char *name;
        QString text;
        QString result;
    } cases[] = {
        {"plain", QStringLiteral("Ковалёв"), QStringLiteral("Ковалёв")},
        {"blanksAloneAreKept", QStringLiteral("  Ли  На "), QStringLiteral("  Ли  На ")},
        {"tabBetween", QStringLiteral("Анна\tМария"), QStringLiteral("Анна Мария")},
        {"lineEndAfter", QStringLiteral("Ковалёв\r\n"), QStringLiteral("Ковалёв")},
        {"runWithBlanks", QStringLiteral("  Ли \t \n\n На"), QStringLiteral("Ли На")},
        {"unicodeLineSeparator", QStringLiteral("Ли") + QChar(0x2028) + QStringLiteral("На"), QStringLiteral("Ли На")},
        {"otherControlsStay", QStringLiteral("Ли") + QChar(0x1B) + QStringLiteral("На"),
         QStringLiteral("Ли") + QChar(0x1B) + QStringLiteral("На")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(App::breaksAsSpaces(c.text).toStdString(), c.result.toStdString()) << c.name;
}
