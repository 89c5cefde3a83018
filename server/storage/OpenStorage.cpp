/*
 * Chooses the storage backend by the prefix of the address and throws when no prefix fits.
 */
#include "server/storage/PostgresStorage.h"
#include "server/storage/SqliteStorage.h"
#include "server/storage/Storage.h"

namespace pv::server
{

std::unique_ptr<Storage> OpenStorage(const std::string& address, int connections, bool sqliteFullSync)
{
    if (address.starts_with("sqlite:"))
    {
        // The prefix is 7 characters long, so sqlite:data.db gives the path data.db.
        const std::string path = address.substr(7);
        if (path.empty())
            throw StorageError("sqlite: needs a file path (sqlite:PATH)", false);
        return std::make_unique<SqliteStorage>(path, std::min(connections, 16), sqliteFullSync);
    }
    // The prefix stays on here, because libpq parses the whole URI itself.
    if (address.starts_with("postgresql://") || address.starts_with("postgres://"))
        return std::make_unique<PostgresStorage>(address, connections);
    // The address is not repeated: a mistyped one may still carry a password.
    throw StorageError("unknown database address (use sqlite:PATH or postgresql://...)", false);
}

} // namespace pv::server
