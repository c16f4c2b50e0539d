/*
 * Picks the store by how the database address begins: SQLite gets the path after the prefix,
 * PostgreSQL the whole address, and any other form throws before a database is opened.
 */
#include "server/store.h"

std::unique_ptr<Store> store_open(const std::string& url) {
  const std::string sqlite_prefix = "sqlite:";
  if (url.rfind(sqlite_prefix, 0) == 0) {
    const std::string path = url.substr(sqlite_prefix.size());
    if (path.empty()) throw StoreFailure("no file in the database address " + url);
    return store_open_sqlite(path);
  }
  if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0) {
    return store_open_postgres(url);
  }
  throw StoreFailure("the database address " + url +
                     " is neither sqlite:PATH nor postgresql://USER@HOST:PORT/DB");
}
