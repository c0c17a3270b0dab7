#pragma once

#include <string>
#include <string_view>

namespace Store {

// Folds a UTF-8 text for comparisons that ignore letter case: Latin, Latin-1, Greek and Cyrillic
// capitals become small letters, and "ё"/"Ё" become "е", since surnames are typed both ways.
// Invalid UTF-8 bytes are kept as they are.
std::u32string foldForCompare(std::string_view utf8);

// ASCII letters only, whatever the C library's locale: for names and keywords of the store's own
// (connection keys, column types, table and column names). Other bytes are kept as they are.
std::string lowerAscii(std::string s);
std::string upperAscii(std::string s);

// LIKE as the old store matched it: "%" stands for any run of characters; every other character,
// "_" included, matches itself, letter case and "ё"/"е" ignored.
bool likeMatch(std::string_view text, std::string_view pattern);

} // namespace Store
