#pragma once

#include <string>

namespace Store {

// The statements that create the tables and indexes of a Kerlan database.
const std::string &schemaSql();

} // namespace Store
