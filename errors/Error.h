#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace Errors {

// Error numbers that callers tell apart. Every layer below the windows (the store, the document
// layer, the platform layer) raises Errors::Error with one of these or with a number of its own, so
// the windows and the error reporter handle one error type whichever component failed.
namespace ErrorNumber {
inline constexpr std::int32_t Overflow = 6;                 // value outside the target integer type
inline constexpr std::int32_t OutOfMemory = 7;              // the program ran out of memory
inline constexpr std::int32_t OutOfRange = 9;               // a slot a list does not have; a list without rows
inline constexpr std::int32_t InternalError = 51;           // an unexpected failure inside the program
inline constexpr std::int32_t ObjectNotSet = 91;            // a control used before its record set is given
inline constexpr std::int32_t InvalidPropertyValue = 380;   // a list or scroll position a control does not have
inline constexpr std::int32_t TypeMismatch = 13;            // a text that is not a number for a number column
inline constexpr std::int32_t InvalidUseOfNull = 94;        // a Null read where a text or a number is required
inline constexpr std::int32_t InvalidArgument = 3001;       // bad option value or position out of range
inline constexpr std::int32_t NoCurrentRow = 3021;          // BOF or EOF, or the current row was deleted
inline constexpr std::int32_t FieldNotFound = 3265;         // no column of that name in the record set
inline constexpr std::int32_t NotInThisState = 3219;        // operation not allowed while a row is being edited
inline constexpr std::int32_t ObjectClosed = 3704;          // operation on a closed record set
inline constexpr std::int32_t AlreadyOpen = 3705;           // opening a connection that is already open
inline constexpr std::int32_t ConnectionClosed = 3709;      // closed or invalid connection
inline constexpr std::int32_t NotUpdatable = 3251;          // the record set cannot write this column or row
inline constexpr std::int32_t ValueTooLong = 3163;          // text longer than the column allows
inline constexpr std::int32_t RowChanged = -2147217864;     // optimistic update: row changed or deleted meanwhile
inline constexpr std::int32_t AuthFailed = -2147217843;     // workgroup account refused at open
inline constexpr std::int32_t ProviderError = -2147467259;  // any other failure of the database itself
inline constexpr std::int32_t OutcomeUnknown = -2147217887; // a save's answer was lost: stored or not is not known
inline constexpr std::int32_t DatabaseDamaged = 3049;       // the register file failed its check at open
inline constexpr std::int32_t FileOpenElsewhere = 5356;     // a document is open in another program
inline constexpr std::int32_t DatabaseBusy = 3045; // the register could not be opened: another program holds it
} // namespace ErrorNumber

// The one error type: a 32-bit number, a human-readable description and the component that
// raised it. what() carries the description.
class Error : public std::runtime_error {
public:
    Error(std::int32_t number, std::string description, std::string source)
        : std::runtime_error(description), m_number(number), m_description(std::move(description)),
          m_source(std::move(source))
    {
    }

    std::int32_t number() const noexcept { return m_number; }
    const std::string &description() const noexcept { return m_description; }
    const std::string &source() const noexcept { return m_source; }

private:
    std::int32_t m_number;
    std::string m_description;
    std::string m_source;
};

} // namespace Errors
