#include "store/Recordset.h"
#include "store/TextFold.h"
#include "store/testing/TestDatabase.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace Store;

namespace {

// The matcher the fast one replaced, kept as the reference: both texts folded whole, then greedy
// matching with backtracking to the last "%".
bool referenceLike(std::string_view text, std::string_view pattern)
{
    const std::u32string t = foldForCompare(text);
    const std::u32string p = foldForCompare(pattern);
    std::size_t ti = 0, pi = 0, starP = std::u32string::npos, starT = 0;
    while (ti < t.size()) {
        if (pi < p.size() && p[pi] == U'%') {
            starP = pi++;
            starT = ti;
        } else if (pi < p.size() && p[pi] == t[ti]) {
            ++pi;
            ++ti;
        } else if (starP != std::u32string::npos) {
            pi = starP + 1;
            ti = ++starT;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == U'%')
        ++pi;
    return pi == p.size();
}

int referenceCompare(std::string_view a, std::string_view b)
{
    const std::u32string x = foldForCompare(a), y = foldForCompare(b);
    return x.compare(y) < 0 ? -1 : (x == y ? 0 : 1);
}

int sign(int v)
{
    return (v > 0) - (v < 0);
}

// Letters in their written forms (capital, small, and "ё" beside "е"), so that a pattern made from
// a text can differ from it in case and ё/е only; then characters with no second form, the
// wildcard, and bytes that are not valid UTF-8 (a lone lead byte, a stray continuation byte).
const std::vector<std::vector<std::string>> kLetters = {
    {"А", "а"},           {"Б", "б"}, {"М", "м"}, {"О", "о"}, {"Р", "р"}, {"З", "з"}, {"В", "в"},
    {"Е", "е", "Ё", "ё"}, {"Я", "я"}, {"Ы", "ы"}, {"Є", "є"}, {"Ѣ", "ѣ"}, {"Ӂ", "ӂ"}, {"A", "a"},
    {"M", "m"},           {"Z", "z"}, {"O", "o"}, {"À", "à"}, {"Þ", "þ"}, {"Σ", "σ"},
};
const std::vector<std::string> kOthers = {" ", "-", "1",  "9", "_",    "'",    "ß",
                                          "×", "ς", "中", "😀", "\xD0", "\x80", "\xFF"};

struct Generator {
    std::mt19937 rng{20261222};
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

    // A text as symbols: >= 0 a letter of kLetters, < 0 one of kOthers.
    std::vector<int> symbols()
    {
        std::vector<int> out(static_cast<std::size_t>(below(13)));
        for (int &s : out)
            s = below(4) == 0 ? -1 - below(static_cast<int>(kOthers.size())) : below(static_cast<int>(kLetters.size()));
        return out;
    }
    std::string spell(const std::vector<int> &symbols)
    {
        std::string out;
        for (int s : symbols) {
            if (s < 0) {
                out += kOthers[static_cast<std::size_t>(-1 - s)];
            } else {
                const auto &forms = kLetters[static_cast<std::size_t>(s)];
                out += forms[static_cast<std::size_t>(below(static_cast<int>(forms.size())))];
            }
        }
        return out;
    }
    // A pattern from a text: the same letters in other forms, some runs replaced by "%", sometimes
    // a letter changed, so that both outcomes are common.
    std::string patternFrom(std::vector<int> symbols)
    {
        std::string out;
        for (std::size_t i = 0; i < symbols.size();) {
            const int roll = below(10);
            if (roll == 0) {
                out += "%";
                i += static_cast<std::size_t>(below(4));
            } else if (roll == 1) {
                out += spell({below(static_cast<int>(kLetters.size()))});
                ++i;
            } else {
                out += spell({symbols[i]});
                ++i;
            }
        }
        if (below(3) == 0)
            out = std::string(below(2) ? "%" : "").append(out.substr(0, out.size() / 2)).append(1, '%');
        return out;
    }
};

TEST(TextFoldTest, fastLikeAndCompareAgreeWithTheReferenceOnRandomTexts)
{
    Generator g;
    int matched = 0, failures = 0;
    for (int n = 0; n < 100000 && failures < 20; ++n) {
        const std::vector<int> base = g.symbols();
        const std::string related = g.spell(base);
        const std::string other = g.spell(g.symbols());
        const std::string pattern =
            g.below(4) == 0 ? g.spell(g.symbols()) + "%" + g.spell(g.symbols()) : g.patternFrom(base);
        // One folded pattern serves several texts in turn, as it does for a statement's rows.
        const LikePattern folded(pattern);
        // Also a text that repeats the pattern's bytes up to any byte, a character's middle
        // included, and goes on otherwise.
        const std::string sharing =
            pattern.substr(0, static_cast<std::size_t>(g.below(static_cast<int>(pattern.size()) + 1))) + other;
        for (const std::string &text : {related, other, pattern, sharing}) {
            const bool want = referenceLike(text, pattern);
            matched += want;
            if (folded.matches(text) != want || likeMatch(text, pattern) != want) {
                ++failures;
                ADD_FAILURE() << "text \"" << text << "\" pattern \"" << pattern << "\": want " << want;
            }
        }
        if (sign(compareFolded(related, other)) != referenceCompare(related, other) ||
            sign(compareFolded(related, pattern)) != referenceCompare(related, pattern)) {
            ++failures;
            ADD_FAILURE() << "order of \"" << related << "\", \"" << other << "\", \"" << pattern << "\"";
        }
    }
    // The generator must produce matches often enough for the comparison to mean something.
    EXPECT_GT(matched, 30000);
    EXPECT_LT(matched, 270000);
}

TEST(TextFoldTest, likeEdgeCases)
{
    struct Case {
        const char *text;
        const char *pattern;
        bool matches;
    } cases[] = {
        {"", "", true},
        {"", "%", true},
        {"", "%%", true},
        {"а", "", false},
        {"Морозов", "морозов%", true},
        {"Морозова", "МОРОЗОВ", false},
        {"Морозов", "морозова%", false},
        {"Семёнов", "%ЕН%", true},
        {"abcabd", "%abd", true},
        {"abcab", "%ab%ab%", true},
        {"abcab", "%ab%ab%ab%", false},
        {"a_c", "a_c", true},
        {"abc", "a_c", false},
        {"50%", "50%", true},
        {"5", "5%%%", true},
        {"\xD0", "\xD0", true},               // an invalid byte matches itself
        {"\xD0\xB0", "\xD0%", false},         // and not the letter it would begin
        {"\xE0\x80\x80", "\xE0\x80%", false}, // the text's bytes begin one longer character
        {"Фамилия12", "Фамилия1", false},
        {"Фамилия12", "Фамилия12%", true},
        {"ФАМИЛИЯ123", "Фамилия12%", true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(likeMatch(c.text, c.pattern), c.matches) << c.text << " / " << c.pattern;
        EXPECT_EQ(referenceLike(c.text, c.pattern), c.matches) << c.text << " / " << c.pattern;
    }
}

TEST(TextFoldTest, patternTakenFromEachRowIsNotReusedForTheNext)
{
    // A pattern that is not constant changes from row to row, so nothing folded for one row may
    // be applied to the next.
    TestSupport::TestDatabase db(0);
    Connection cn;
    db.open(cn);
    cn.execute("insert into abitur (family, otch) values ('Фамилия1', 'отчество1'), ('Петров%', 'ПЕТРОВА'), "
               "('%ё', 'Семенове'), (NULL, 'x')");
    Recordset rs;
    rs.open("select count(*) as n from abitur where otch like family", cn, Store::Option::OpenDynamic,
            Store::Option::LockOptimistic, Store::Option::CmdText);
    EXPECT_EQ(rs.field("n").toInt32(), 2);
    rs.close();
    // Two constant patterns in one statement each keep their own folded form.
    rs.open("select count(*) as n from abitur where family like 'ф%' or otch like '%ве'", cn,
            Store::Option::OpenDynamic, Store::Option::LockOptimistic, Store::Option::CmdText);
    EXPECT_EQ(rs.field("n").toInt32(), 2);
}

} // namespace
