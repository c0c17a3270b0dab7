#pragma once

#include "store/Connection.h"

#include <cstdint>

namespace Tools {

// Fills the reference tables of a new database with a realistic demo set: faculties with their
// specialties and ciphers, language departments, forms of study and payment, order numbers,
// stored document texts and the regions of the republic with their districts.
void fillReference(Store::Connection &connection);

// Adds n generated applicants; the same seed gives the same applicants.
void addApplicants(Store::Connection &connection, int n, std::uint32_t seed);

} // namespace Tools
