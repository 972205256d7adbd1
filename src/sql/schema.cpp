#include "sql_bridge.h"

namespace sorvane::sql {

namespace {

// Recorded by checksum in every database it has built: never edit this text, add a new version instead.
constexpr const char* kInitialSchema = R"(CREATE TABLE IF NOT EXISTS references_data (
    id TEXT PRIMARY KEY,
    document_type TEXT NOT NULL DEFAULT '雑誌論文',
    language TEXT,
    title TEXT,
    book_title TEXT,
    journal_title TEXT,
    publication_year INTEGER,
    publication_month INTEGER,
    publication_day INTEGER,
    online_publication_year INTEGER,
    online_publication_month INTEGER,
    online_publication_day INTEGER,
    pdf_creation_date TEXT,
    volume TEXT,
    issue TEXT,
    start_page TEXT,
    end_page TEXT,
    publisher TEXT,
    publication_place TEXT,
    doi TEXT,
    url TEXT,
    issn TEXT,
    institution TEXT,
    local_pdf_path TEXT,
    file_hash TEXT UNIQUE,
    source_database TEXT,
    source_database_id TEXT,
    status TEXT NOT NULL DEFAULT 'unconfirmed',
    memo TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS contributors (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    reference_id TEXT NOT NULL,
    role TEXT NOT NULL,
    family_name TEXT,
    given_name TEXT,
    display_name TEXT,
    language TEXT,
    sort_order INTEGER NOT NULL,
    FOREIGN KEY(reference_id) REFERENCES references_data(id) ON DELETE CASCADE
);
CREATE TABLE IF NOT EXISTS extraction_candidates (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    reference_id TEXT NOT NULL,
    field_name TEXT NOT NULL,
    value TEXT NOT NULL,
    source TEXT NOT NULL,
    page INTEGER,
    evidence TEXT,
    confidence TEXT NOT NULL,
    FOREIGN KEY(reference_id) REFERENCES references_data(id) ON DELETE CASCADE
);
CREATE TABLE IF NOT EXISTS search_results (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    reference_id TEXT NOT NULL,
    source TEXT NOT NULL,
    source_id TEXT,
    score REAL,
    payload_json TEXT NOT NULL,
    created_at TEXT NOT NULL,
    FOREIGN KEY(reference_id) REFERENCES references_data(id) ON DELETE CASCADE
);
CREATE TABLE IF NOT EXISTS templates (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    kind TEXT NOT NULL,
    body TEXT NOT NULL,
    is_default INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS app_settings (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL
);
)";

}  // namespace

std::vector<Migration> application_migrations() {
  return {{1, "initial bibliography schema", kInitialSchema}};
}

}  // namespace sorvane::sql
