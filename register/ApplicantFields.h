#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace Register {

// The texts a save writes in place of empty name fields, so that no text column is stored empty.
// Only the empty text counts: blanks are kept as typed. An empty score is refused instead: a
// score of 0 nobody typed would rank the applicant last.
inline const QString kFamilyPlaceholder = QStringLiteral("-");
inline const QString kNamePlaceholder = QStringLiteral("-");
inline const QString kOtchPlaceholder = QStringLiteral(".");

// The largest register: positions and counts travel as 16-bit values.
inline constexpr int kMaxApplicants = 32767;

// The largest score the score column holds; the installation's scale is lower (Settings::highestScore).
inline constexpr int kMaxScore = 32767;

// The score as stored: decimal digits only, 0 to kMaxScore; anything else (a pasted text, a sign,
// blanks, six digits) is no score.
std::optional<std::int16_t> parseScore(const QString &text);

} // namespace Register
