#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace Register {

// The texts a save writes in place of empty fields, so that no text column is stored empty and
// the score is never an empty text. Only the empty text counts: blanks are kept as typed.
inline const QString kFamilyPlaceholder = QStringLiteral("-");
inline const QString kNamePlaceholder = QStringLiteral("-");
inline const QString kOtchPlaceholder = QStringLiteral(".");
inline const QString kScorePlaceholder = QStringLiteral("0");

// The largest register: positions and counts travel as 16-bit values.
inline constexpr int kMaxApplicants = 32767;

// The largest score the score column holds.
inline constexpr int kMaxScore = 32767;

// The score as stored: decimal digits only, 0 to kMaxScore; anything else (a pasted text, a sign,
// blanks, six digits) is no score.
std::optional<std::int16_t> parseScore(const QString &text);

} // namespace Register
