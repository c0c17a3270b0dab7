#pragma once

#include <cstdint>
#include <string_view>

namespace Word {

// The width in twips that `text` takes on one line in the documents' font, Times New Roman (whose
// metrics Liberation Serif shares), at `halfPoints`, plain or bold: a layout decided while the
// document is written (column widths, which paper a table needs) holds wherever it is opened.
// Characters outside Latin, Cyrillic and the common punctuation count as a full em, so an
// estimate is never narrower than the text.
int textWidth(std::u16string_view text, std::uint16_t halfPoints, bool bold);

} // namespace Word
