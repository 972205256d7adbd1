#pragma once

#include <vector>

#include "sql_bridge.h"
#include "sqlite_connection.h"

namespace sorvane::sql {

// Brings the database up to the declared migrations, recording each in a bookkeeping table.
// Refuses (SqlError, nothing applied) when a recorded migration failed, was changed after it was
// applied, or is not declared. Each missing one runs in its own transaction with its record.
void apply_migrations(SqliteConnection& db, const std::vector<Migration>& declared);

}  // namespace sorvane::sql
